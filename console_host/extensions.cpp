/*
 * Keeps track of extension libraries and runs their bang commands. Records live in the fixed
 * dllInfoArray; a record is either on the free list or on the loaded list from head to tail, and
 * one loaded record may be the default. JtBangCmd splits a command with JtDllParse and runs either
 * a built-in action from Jt_parseNames or JtDllCmd, which searches the named library, then the
 * default, then every loaded one. Every call into a library runs under guarded so a fault becomes
 * a code, reported through reportFault, and lookups of exported names only accept symbols the
 * library itself defines.
 */
#include "extensions.h"

#include "callbacks.h"
#include "guard.h"
#include "host_build.h"
#include "output.h"
#include "startup.h"
#include "util/strings.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace trelvo {

DllInfo dllInfoArray[kMaxExtensions];
DllInfoHeader dllInfoHeader;

namespace {

// Makes JtDll_init run once; every public entry point calls it before touching the lists.
bool listsReady = false;

const char* const kHelpLines[] = {
    "Trelvo built in bang commands:",
    "",
    "!?                     - Display this help information",
    "!default               - Change the default extension dll",
    "!listexts              - Display names of loaded extension dlls",
    "!load                  - Load an extension dll",
    "!unload                - Unload the default extension dll",
    "",
};

bool unsupportedCommand(const char*)
{
    Jtdprintf("Trelvo -- unsupported command\n");
    return false;
}

bool listExtensions(const char*) { return JtDll_listExtensions(); }

struct BuiltIn {
    const char* name;
    bool (*action)(const char* arguments);
};

// JtDllParse answers a built-in by its index in this array, and JtBangCmd calls the action at that
// index.
const BuiltIn Jt_parseNames[] = {
    {"default", JtDllDefault},  {"listexts", listExtensions},   {"load", JtDllLoad},
    {"noversion", unsupportedCommand}, {"pagein", unsupportedCommand}, {"reload", unsupportedCommand},
    {"sympath", unsupportedCommand},   {"unload", JtDllUnload},  {"?", JtDll_displayOurHelp},
};
constexpr int kBuiltInCount = sizeof Jt_parseNames / sizeof Jt_parseNames[0];

void JtDll_init()
{
    if (listsReady) return;
    listsReady = true;
    dllInfoHeader = DllInfoHeader{};
    // Filling from the last element backwards leaves dllInfoArray[0] at the front of the free
    // list.
    for (int i = kMaxExtensions - 1; i >= 0; --i) {
        dllInfoArray[i] = DllInfo{};
        dllInfoArray[i].next = dllInfoHeader.freeList;
        dllInfoHeader.freeList = &dllInfoArray[i];
    }
}

void toFreeList(DllInfo* record)
{
    record->module = nullptr;
    record->name[0] = '\0';
    record->next = dllInfoHeader.freeList;
    dllInfoHeader.freeList = record;
}

void unlink(DllInfo* record)
{
    DllInfo* before = nullptr;
    for (DllInfo* r = dllInfoHeader.head; r; before = r, r = r->next) {
        if (r != record) continue;
        (before ? before->next : dllInfoHeader.head) = r->next;
        // When the removed record was last, the one before it, or null for an emptied list,
        // becomes the tail.
        if (dllInfoHeader.tail == r) dllInfoHeader.tail = before;
        return;
    }
}

// A symbol that the library itself defines; one that only its dependencies define (the C
// library's, for one) is not its command.
void* ownSymbol(void* module, const char* name)
{
    // dlerror is called first to clear any earlier error before the lookup.
    dlerror();
    void* symbol = dlsym(module, name);
    if (!symbol) return nullptr;
    Dl_info info;
    link_map* definedIn = nullptr;
    link_map* library = nullptr;
    // dladdr1 with RTLD_DL_LINKMAP reports the link map of the object that defines the symbol; it
    // must be the library's own link map from dlinfo.
    if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&definedIn), RTLD_DL_LINKMAP) || !definedIn) return nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &library) != 0) return nullptr;
    return definedIn == library ? symbol : nullptr;
}

template <typename Function>
Function ownFunction(void* module, const char* name)
{
    return reinterpret_cast<Function>(ownSymbol(module, name));
}

bool isFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name with "/" is a path; otherwise the lower-cased name as a shared object, in the
// configured folder and then beside the program. Never the current folder.
std::string libraryPath(const char* name)
{
    if (std::strchr(name, '/')) return name;
    char lower[kExtNameSize];
    lowerStr(lower, name);
    std::string file = lower;
    std::vector<std::string> names;
    // A name ending in ".so" is tried as given; otherwise "name.so" and then "libname.so" are
    // tried, in lower case.
    if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0) {
        names = {file};
    } else {
        names = {file + ".so", "lib" + file + ".so"};
    }
    std::vector<std::string> folders;
    if (const char* configured = std::getenv(kExtensionDirVariable); configured && *configured)
        folders.push_back(configured);
    if (parentFolder[0] != '\0') folders.push_back(parentFolder);  // never a bare name: that is the current folder
    std::string first;
    for (const std::string& folder : folders)
        for (const std::string& n : names) {
            std::string path = folder;
            if (!path.empty() && path.back() != '/') path += '/';
            path += n;
            // The first candidate is remembered so that, when none exists, dlopen is given that
            // path and its error names it.
            if (first.empty()) first = path;
            if (isFile(path)) return path;
        }
    if (first.empty()) return names.front();  // no folder known: the loader's own search
    return first;  // the loader's message then names what was looked for
}

// The library was built for this host's table form: its version record carries our revision.
bool formMatches(DllInfo* record)
{
    auto version = ownFunction<extapi::ExtensionApiVersionFn>(record->module, extapi::kApiVersionExport);
    if (!version) {
        Jtdprintf("Trelvo -- no ExtensionApiVersion() in '%s'; not loaded\n", record->name);
        return false;
    }
    std::uint32_t revision = 0;
    // The version function runs guarded; a fault leaves revision 0 and a nonzero code, and either
    // case rejects the library.
    std::uint32_t code = guarded([&] {
        const extapi::ExtApiVersion* v = version();
        revision = v ? v->Revision : 0;
    });
    std::uint32_t ours = hostBuild().tableRevision;
    if (code != 0 || revision != ours) {
        Jtdprintf("Trelvo -- '%s' is not built for this host's callback table (revision %u, not %u); not loaded\n",
                  record->name, revision, ours);
        return false;
    }
    return true;
}

void reportFault(std::uint32_t code, const char* accessViolationForm, const char* otherForm, const char* what,
                 const char* name)
{
    // With oneFaultText set, every fault code is reported with the access violation form.
    if (hostBuild().oneFaultText) {
        Jtdprintf(accessViolationForm, what, name);
        return;
    }
    if (code == kSymbolNotFoundException) {
        Jtdprintf("Trelvo -- Drivers not loaded or Symbol files incorrect\n");
        return;
    }
    if (code == kAccessViolation) Jtdprintf(accessViolationForm, what, name);
    else Jtdprintf(otherForm, what, name);
}

// GetExpression answered 0 for a text it could not resolve during the call: said once per call,
// however often the extension asked.
void reportLookupFailure()
{
    // takeSymbolLookupFailure tells whether a lookup failed since the flag was cleared before the
    // call.
    if (takeSymbolLookupFailure()) Jtdprintf("Trelvo -- Drivers not loaded or Symbol files incorrect\n");
}

}  // namespace

bool JtBangCmd(const char* commandText, const char* arguments)
{
    char extension[kExtNameSize];
    char command[kExtNameSize];
    // kind is either one of the two special values below or an index into Jt_parseNames.
    int kind = JtDllParse(commandText, extension, command);
    if (kind == kNoCommandName) {
        Jtdprintf("Trelvo -- command name not found\n");
        return false;
    }
    if (kind == kExtensionCommand) {
        // An empty extension name means no library was named, so all loaded libraries are
        // searched.
        CallResult result = JtDllCmd(extension[0] ? extension : nullptr, command, arguments);
        if (result == kCommandNotFound) Jtdprintf("Trelvo -- extension command not found\n");
        return result == kCommandRan;
    }
    // Built-in actions get only the arguments; their result is passed back as is.
    return Jt_parseNames[kind].action(arguments);
}

int JtDllParse(const char* text, char* extensionNameOut, char* commandOut)
{
    char work[kExtNameSize];
    // The command text is truncated to kExtNameSize - 1 characters before parsing.
    std::snprintf(work, sizeof work, "%s", text);
    char* at = work;
    while (*at == '.') ++at;
    extensionNameOut[0] = '\0';
    char* command = at;
    // "ext.cmd" splits at the first dot: "ext" becomes the upper-case library name "EXT" and "cmd"
    // the lower-case command. Leading dots were skipped above.
    if (char* dot = std::strchr(at, '.')) {
        *dot = '\0';
        upperStr(extensionNameOut, at);
        command = dot + 1;
    }
    lowerStr(commandOut, command);
    if (commandOut[0] == '\0') return kNoCommandName;
    // A command with a library name is always an extension command, even if it matches a built-in
    // name.
    if (extensionNameOut[0] != '\0') return kExtensionCommand;
    for (int kind = 0; kind < kBuiltInCount; ++kind)
        if (std::strcmp(Jt_parseNames[kind].name, commandOut) == 0) return kind;
    return kExtensionCommand;
}

DllInfo* JtDll_find(const char* name, bool create, bool* created)
{
    JtDll_init();
    if (created) *created = false;
    // Names are compared exactly, so the same library under a different spelling or path gets a
    // second record.
    for (DllInfo* r = dllInfoHeader.head; r; r = r->next)
        if (std::strcmp(r->name, name) == 0) return r;
    // With create false, or no free record left, a missing name gives null.
    if (!create || !dllInfoHeader.freeList) return nullptr;
    DllInfo* record = dllInfoHeader.freeList;
    dllInfoHeader.freeList = record->next;
    std::snprintf(record->name, sizeof record->name, "%s", name);
    record->module = nullptr;
    record->next = nullptr;
    // New records are appended, so the loaded list keeps load order.
    if (dllInfoHeader.tail) dllInfoHeader.tail->next = record;
    else dllInfoHeader.head = record;
    dllInfoHeader.tail = record;
    if (created) *created = true;
    return record;
}

bool JtDllLoad(const char* name)
{
    if (!name || name[0] == '\0') {
        Jtdprintf("Trelvo -- dll not specified\n");
        return false;
    }
    bool created = false;
    DllInfo* record = JtDll_find(name, true, &created);
    // A library that is already loaded is not opened or initialised again.
    if (record && !created) return true;
    if (!record) {
        Jtdprintf("Trelvo -- no room for more extension dlls\n");
        return false;
    }
    std::string path = libraryPath(record->name);
    record->module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!record->module) {
        const char* error = dlerror();
        Jtdprintf("Trelvo -- LoadLibrary() failed\n\t%s\n", error ? error : path.c_str());
        // A failed open returns the new record to the free list, since no module is held.
        unlink(record);
        toFreeList(record);
        return false;
    }
    // The form check is made only for libraries that export the init function; others skip it and
    // fail in JtDll_dllInit.
    if (ownSymbol(record->module, extapi::kInitExport) && !formMatches(record)) {
        JtDll_deleteElement(record);
        return false;
    }
    // A library whose init fails stays loaded and listed, but does not become the default.
    if (JtDll_dllInit(record)) dllInfoHeader.defaultDll = record;
    return true;
}

bool JtDllUnload(const char* name)
{
    JtDll_init();
    // Without a name the default library is unloaded.
    DllInfo* record = name && name[0] ? JtDll_find(name, false, nullptr) : dllInfoHeader.defaultDll;
    if (!record) {
        Jtdprintf("Trelvo -- entension dll not found\n");
        return false;
    }
    JtDll_deleteElement(record);
    return true;
}

bool JtDllDefault(const char* name)
{
    if (!name || name[0] == '\0') return true;
    DllInfo* record = JtDll_find(name, false, nullptr);
    // An unknown name clears the default rather than keeping the old one.
    dllInfoHeader.defaultDll = record;
    if (!record) {
        Jtdprintf("Trelvo -- extension dll is not loaded\n");
        return false;
    }
    return true;
}

bool JtDll_listExtensions()
{
    JtDll_init();
    if (!dllInfoHeader.head) {
        Jtdprintf("Trelvo -- no extension dlls loaded\n");
        return true;
    }
    for (DllInfo* r = dllInfoHeader.head; r; r = r->next)
        Jtdprintf("%s %s\n", r->name, r == dllInfoHeader.defaultDll ? "(default)" : "");
    if (!dllInfoHeader.defaultDll) Jtdprintf("Trelvo -- no default extension dll\n");
    return true;
}

bool JtDll_displayOurHelp(const char* arguments)
{
    JtDll_init();
    for (const char* line : kHelpLines) Jtdprintf("%s\n", line);
    // The default library's own "help" command, if it has one, follows the built-in lines.
    if (dllInfoHeader.defaultDll) JtDllCmd(nullptr, "help", arguments);
    return true;
}

void JtDll_deleteElement(DllInfo* record)
{
    // The module is closed before the record is unlinked and handed back to the free list.
    if (record->module) dlclose(record->module);
    unlink(record);
    if (dllInfoHeader.defaultDll == record) dllInfoHeader.defaultDll = nullptr;
    toFreeList(record);
}

bool JtDll_dllInit(DllInfo* record)
{
    JtWinDbgExtensionDllInit();
    auto init = ownFunction<extapi::DllInit64>(record->module, extapi::kInitExport);
    if (!init) {
        Jtdprintf("Trelvo -- no WinDbgExtensionDllInit() in '%s'\n", record->name);
        return false;
    }
    // The flag is cleared so reportLookupFailure speaks only of lookups made during this call.
    symbolLookupFailed = false;
    std::uint32_t code = guarded([&] {
        // A host build with its own initExtension calls the init function itself; otherwise init
        // receives the callback table and the fixed values shown.
        if (hostBuild().initExtension) hostBuild().initExtension(reinterpret_cast<void*>(init));
        else init(&ExtensionApis, 15, 1381);
    });
    reportLookupFailure();
    if (code == 0) return true;
    reportFault(code, "Trelvo -- failure running %s() in '%s'\n", "Trelvo -- failure running %s() in '%s'\n",
                extapi::kInitExport, record->name);
    return false;
}

CallResult JtDll_call(DllInfo* record, const char* command, const char* arguments)
{
    auto checkVersion = ownFunction<extapi::CheckVersionFn>(record->module, extapi::kCheckVersionExport);
    auto run = ownFunction<extapi::Command64>(record->module, command);
    // A command name the library does not define itself counts as not found, so JtDllCmd goes on
    // to the next library.
    if (!run) return kCommandNotFound;
    symbolLookupFailed = false;
    std::uint32_t code = guarded([&] {
        // The version check, when exported, runs inside the same guard before each command.
        if (checkVersion) checkVersion();
        if (hostBuild().runCommand) hostBuild().runCommand(reinterpret_cast<void*>(run), arguments);
        else run(nullptr, nullptr, 0, 0, arguments);
    });
    reportLookupFailure();
    if (code == 0) return kCommandRan;
    reportFault(code, "Trelvo -- failure running %s in '%s'\n", "Trelvo Default -- failure running %s in '%s'\n",
                command, record->name);
    return kCommandFaulted;
}

CallResult JtDllCmd(const char* extensionName, const char* command, const char* arguments)
{
    JtDll_init();
    if (extensionName) {
        DllInfo* record = JtDll_find(extensionName, false, nullptr);
        if (!record) {
            // A named library that is not loaded yet is loaded on first use; its load failure is
            // reported by JtDllLoad.
            JtDllLoad(extensionName);
            record = JtDll_find(extensionName, false, nullptr);
            if (!record) {
                Jtdprintf("Trelvo -- logic error just loaded dll not found\n");
                return kCommandNotFound;
            }
        }
        return JtDll_call(record, command, arguments);
    }
    if (DllInfo* d = dllInfoHeader.defaultDll) {
        CallResult result = JtDll_call(d, command, arguments);
        if (result != kCommandNotFound) return result;
    }
    // The search walks every loaded library in load order, including the default again, and stops
    // at the first that ran the command or faulted.
    for (DllInfo* r = dllInfoHeader.head; r; r = r->next) {
        CallResult result = JtDll_call(r, command, arguments);
        if (result != kCommandNotFound) return result;
    }
    return kCommandNotFound;
}

void JtDll_unloadAll()
{
    JtDll_init();
    while (dllInfoHeader.head) JtDll_deleteElement(dllInfoHeader.head);
    dllInfoHeader.defaultDll = nullptr;
}

}  // namespace trelvo
