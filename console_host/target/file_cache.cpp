// The 256-slot cache of symbol handlers, the driver list and the search path.
#include "target/target_state.h"
#include "util/strings.h"

#include "jtrace/device.h"
#include "registry/registry.h"
#include "symbols/symbols.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>
#include <vector>

namespace trelvo {
namespace {

// This order is the order tried when a lookup gives no extension, and these are also the
// extensions such a lookup will match.
constexpr const char* kDefaultExtensions[] = {"sys", "dbg", "exe", "dll"};
constexpr std::size_t kSearchPathSize = 1024;
constexpr std::size_t kMaxDrivers = 512;
// Driver paths are cut to 127 characters, and the SYSTEMROOT value to the same length.
constexpr std::size_t kDriverPathLimit = 127;
// The largest symbol text JtGetSymbolValue_parse accepts, not counting a leading '&'.
constexpr std::size_t kWorkLimit = 191;

// Driver-list folders as the driver list gives them.
constexpr const char* kObjectPrefix = "/?\?/";
constexpr const char* kSystemRootPrefix = "/SystemRoot";
constexpr const char* kSystemRootVariable = "SYSTEMROOT";

// The one shared cache and settings. Several functions that take state.mutex call one another, so
// the lock is taken again on a thread that already holds it.
TargetState state;

template <std::size_t N>
void copyText(char (&to)[N], const std::string& from)
{
    // Texts longer than the array are cut to N - 1 characters.
    std::snprintf(to, N, "%s", from.c_str());
}

bool isDefaultExtension(const char* extension)
{
    return std::any_of(std::begin(kDefaultExtensions), std::end(kDefaultExtensions),
                       [&](const char* e) { return strcasecmp(e, extension) == 0; });
}

bool fileCacheMatch(const FileCacheSlot& slot, const char* module, const char* extension)
{
    if (strcasecmp(slot.module, module) != 0) return false;
    // Modules compare without regard to case. An empty extension matches any slot whose extension
    // is a default one, so "MOD" with "" matches a slot holding "MOD" and "sys".
    return *extension ? strcasecmp(slot.extension, extension) == 0 : isDefaultExtension(slot.extension);
}

// The symbol handler is numbered by the slot. Ending it also drops the remembered type and the
// cached field answers that belong to this slot.
void endHandler(int slot)
{
    FileCacheSlot& s = state.fileCache[slot];
    symbols::unloadModule(static_cast<std::uint32_t>(slot), s.imageBase);
    symbols::cleanup(static_cast<std::uint32_t>(slot));
    s = FileCacheSlot{};
    if (state.rememberedType.slot == slot) state.rememberedType = RememberedType{};
    // Type ids are the module's: another module in this slot, or the same one loaded again,
    // gives them out anew.
    std::erase_if(state.fieldAnswers, [slot](const auto& entry) { return entry.first.slot == slot; });
}

// The driver's folder (cut as the driver list allows), with the two kernel prefixes resolved.
std::string driverFolder(const std::string& folder)
{
    if (folder.rfind(kObjectPrefix, 0) == 0) return folder.substr(std::strlen(kObjectPrefix) - 1);
    if (folder.rfind(kSystemRootPrefix, 0) == 0) {
        const char* root = std::getenv(kSystemRootVariable);
        std::string r = root ? std::string(root).substr(0, kDriverPathLimit) : "";
        return r + folder.substr(std::strlen(kSystemRootPrefix));
    }
    return folder;
}

}  // namespace

TargetState& targetState() { return state; }

std::size_t FieldKeyHash::operator()(const FieldKey& k) const
{
    // Combines the field text's hash with slot, imageBase and typeId by multiply-and-xor, so the
    // same field in another module or type hashes apart.
    std::size_t h = std::hash<std::string>{}(k.field);
    for (std::uint64_t part : {std::uint64_t(k.slot), k.imageBase, std::uint64_t(k.typeId)})
        h = h * 1000003u ^ std::hash<std::uint64_t>{}(part);
    return h;
}

const FieldAnswer* knownField(const FieldKey& key)
{
    auto found = state.fieldAnswers.find(key);
    return found == state.fieldAnswers.end() ? nullptr : &found->second;
}

void keepField(const FieldKey& key, const FieldAnswer& answer)
{
    // Once kFieldAnswerLimit answers are held, the whole map is emptied rather than one entry
    // removed. emplace leaves an existing answer for the same key in place.
    if (state.fieldAnswers.size() >= kFieldAnswerLimit) state.fieldAnswers.clear();
    state.fieldAnswers.emplace(key, answer);
}

bool slotInUse(int slot) { return slot >= 0 && slot < kFileCacheSlots && state.fileCache[slot].useCount != 0; }

// Saves the symbol library's last error so that targetErrorMsg can report it through errno.
void noteLibraryError() { state.ntErrorCode = symbols::lastError(); }

void targetErrorMsg(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // The message is cut at 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    errno = state.ntErrorCode;
    ntErrorMsg(text);
}

int JtGetSymbolValue_parse(const char* text, char* module, char* extension, char* symbol, std::uint32_t* status)
{
    module[0] = extension[0] = symbol[0] = '\0';
    // A leading '&' is dropped before anything is checked.
    if (*text == '&') ++text;
    // A longer text would be cut inside one of its parts.
    if (std::strlen(text) > kWorkLimit) {
        *status = kJtNameTooLong;
        return 0;
    }
    char work[kWorkLimit + 1];
    std::snprintf(work, sizeof work, "%s", text);
    const char* modulePart = "";
    const char* extensionPart = "";
    const char* symbolPart = work;
    // Only the first '!' splits the text, so "a!b!c" gives module "a" and symbol "b!c". Without
    // '!', the whole text is the symbol and module and extension stay empty.
    if (std::strchr(work, '!')) {
        char* save = nullptr;
        char* token = strtok_r(work, "!", &save);
        symbolPart = save;
        if (token) {
            modulePart = token;
            // The first dot splits module from extension, so "a.b.c!x" gives module "a" and
            // extension "b.c".
            if (char* dot = std::strchr(token, '.')) {
                *dot = '\0';
                extensionPart = dot + 1;
            }
        }
    }
    if (*symbolPart == '\0') {
        *status = kJtNoSymbol;
        return 0;
    }
    if (std::strlen(modulePart) >= kNamePartSize || std::strlen(extensionPart) >= kNamePartSize ||
        std::strlen(symbolPart) >= kNamePartSize) {
        *status = kJtNameTooLong;
        return 0;
    }
    // Module and extension pass through upperStr; the symbol is copied unchanged.
    upperStr(module, modulePart);
    upperStr(extension, extensionPart);
    std::strcpy(symbol, symbolPart);
    return 1;
}

int JtGetSymbolValue_cache(const char* module, const char* extension, const char* path, std::uint32_t* status)
{
    TargetLock lock(state.mutex);
    // The first call reads the driver list, which calls this function again for each driver.
    // JtGetSymbolValue_drivers sets driversCached before its loop, so this check does not repeat.
    if (!state.driversCached) JtGetSymbolValue_drivers();
    if (std::strlen(module) >= kNamePartSize || std::strlen(extension) >= kNamePartSize) {
        *status = kJtNameTooLong;
        return -1;
    }

    int victim = 0;
    std::uint32_t least = std::numeric_limits<std::uint32_t>::max();
    // The victim is the first slot with the lowest use count; empty slots count 0. A match returns
    // at once, and its count rises but stops at the maximum instead of wrapping.
    for (int i = 0; i < kFileCacheSlots; ++i) {
        FileCacheSlot& s = state.fileCache[i];
        if (s.useCount < least) {
            least = s.useCount;
            victim = i;
        }
        if (s.useCount && fileCacheMatch(s, module, extension)) {
            if (s.useCount < std::numeric_limits<std::uint32_t>::max()) ++s.useCount;
            return i;
        }
    }
    // An evicted slot's handler is ended before the slot is reused.
    if (state.fileCache[victim].useCount) endHandler(victim);

    // The slot's own folder goes before the search path, which would otherwise replace it.
    std::string searchPath = path ? path : "";
    // With path "/drv" and search path "/sym", the handler searches "/drv;/sym".
    if (!state.searchPath.empty()) searchPath += (searchPath.empty() ? "" : ";") + state.searchPath;
    auto handler = static_cast<std::uint32_t>(victim);
    if (!symbols::initialize(handler, searchPath.c_str())) {
        noteLibraryError();
        *status = kJtHandlerFailed;
        return -1;
    }
    symbols::setOptions(symbols::SYMOPT_LOAD_ANYTHING);

    std::uint64_t imageBase = 0;
    const char* loadedExtension = extension;
    if (*extension) {
        imageBase = symbols::loadModule(handler, (std::string(module) + "." + extension).c_str());
    } else {
        // Each default extension is tried in turn, and the first that loads is the one stored for
        // the slot.
        for (const char* e : kDefaultExtensions) {
            imageBase = symbols::loadModule(handler, (std::string(module) + "." + e).c_str());
            if (imageBase) {
                loadedExtension = e;
                break;
            }
        }
    }
    if (!imageBase) {
        noteLibraryError();
        // On failure the slot stays empty: it was either unused or already reset by endHandler.
        symbols::cleanup(handler);
        *status = kJtModuleNotLoaded;
        return -1;
    }

    FileCacheSlot& s = state.fileCache[victim];
    // loadBase is not set here; only JtGetSymbolValue_drivers fills it in.
    s.useCount = 1;
    s.imageBase = imageBase;
    copyText(s.folder, path ? path : "");
    copyText(s.module, module);
    copyText(s.extension, loadedExtension);
    return victim;
}

std::optional<FileCacheSlot> JtGetFileCacheEntry(const char* module, const char* extension, const char* path)
{
    TargetLock lock(state.mutex);
    std::uint32_t status = 0;
    int slot = JtGetSymbolValue_cache(module, extension, path, &status);
    if (slot < 0) return std::nullopt;
    // Returns a copy of the slot; each call counts as one more use of it.
    return state.fileCache[slot];
}

void JtGetSymbolValue_key()
{
    TargetLock lock(state.mutex);
    // The flag is set first, so a failed read is not retried until JtGetSymbolValue_cleanup clears
    // it.
    state.keyCached = true;
    std::string text;
    int error = registry::readValue(kSearchPathKey, kSearchPathValue, &text);
    if (error) {
        // Lookups go on without a search path.
        state.ntErrorCode = error;
        state.searchPath.clear();
        return;
    }
    // The search path is cut to 1023 characters.
    state.searchPath = text.substr(0, kSearchPathSize - 1);
}

int JtGetSymbolValue_drivers()
{
    TargetLock lock(state.mutex);
    state.driversCached = true;
    // The search path must be known before any driver image is loaded through the cache.
    if (!state.keyCached) JtGetSymbolValue_key();

    std::vector<jtrace::Driver> drivers;
    std::string error;
    if (!jtrace::driverList(&drivers, &error)) {
        // driversCached stays true, so the list is not read again until a cleanup.
        state.ntErrorCode = errno;
        state.driverListError = error;
        return 0;
    }
    state.driverListError.clear();
    if (drivers.size() > kMaxDrivers) drivers.resize(kMaxDrivers);
    for (const jtrace::Driver& driver : drivers) {
        std::string path = driver.path.substr(0, kDriverPathLimit);
        std::size_t slash = path.rfind('/');
        // "/SystemRoot/System32/drivers/foo.sys" gives the folder "/SystemRoot/System32/drivers",
        // the file "foo.sys", the module "foo" and the extension "sys". The first dot splits, so
        // "a.b.sys" gives the extension "b.sys".
        std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        std::size_t dot = file.find('.');
        std::string module = file.substr(0, dot);
        std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
        upperStr(module.data(), module.c_str());
        upperStr(extension.data(), extension.c_str());
        folder = driverFolder(folder);

        std::uint32_t status = 0;
        // With more than 256 drivers, later loads evict slots with the lowest use count.
        int slot = JtGetSymbolValue_cache(module.c_str(), extension.c_str(), folder.c_str(), &status);
        if (slot < 0) continue;  // an image that does not load is left out
        FileCacheSlot& s = state.fileCache[slot];
        // The driver list makes every listed slot count as used and records where the image is
        // loaded, which JtGetSymbolValue_eval uses to relocate addresses.
        s.useCount = std::max<std::uint32_t>(s.useCount, 1);
        s.loadBase = driver.loadBase;
        copyText(s.folder, folder);
        s.inDriverList = 1;
    }
    return 1;
}

std::string JtDriverListError()
{
    TargetLock lock(state.mutex);
    return state.driverListError;
}

bool JtTypeFromName(int slot, const char* name, symbols::TypeFound* found)
{
    auto handler = static_cast<std::uint32_t>(slot);
    std::uint64_t imageBase = state.fileCache[slot].imageBase;
    // Tries the name as given first. For "outer.inner" it then tries "outer::inner" and finally
    // "inner". The step of d + 2 skips over the "::" just inserted.
    if (symbols::typeFromName(handler, imageBase, name, found)) return true;
    std::string text = name;
    std::size_t dot = text.rfind('.');
    if (dot == std::string::npos) return false;
    std::string scoped = text;
    for (std::size_t d = scoped.find('.'); d != std::string::npos; d = scoped.find('.', d + 2)) scoped.replace(d, 1, "::");
    return symbols::typeFromName(handler, imageBase, scoped.c_str(), found) ||
           symbols::typeFromName(handler, imageBase, text.substr(dot + 1).c_str(), found);
}

int JtFindTypeSlot(const char* name)
{
    TargetLock lock(state.mutex);
    symbols::TypeFound found;
    auto knows = [&](int slot) { return slotInUse(slot) && JtTypeFromName(slot, name, &found); };
    // The last slot that knew a type is tried first, then every slot from 0 upward. A hit is
    // remembered, and -1 is remembered when none knows the name.
    if (knows(state.lastTypeSlot)) return state.lastTypeSlot;
    for (int i = 0; i < kFileCacheSlots; ++i)
        if (knows(i)) return state.lastTypeSlot = i;
    state.lastTypeSlot = -1;
    return -1;
}

void JtGetSymbolValue_cleanup()
{
    TargetLock lock(state.mutex);
    // Ending each slot also clears its cached field answers. Clearing the two flags makes the next
    // lookup read the key and the driver list again.
    for (int i = 0; i < kFileCacheSlots; ++i) endHandler(i);
    state.keyCached = false;
    state.driversCached = false;
    state.lastTypeSlot = -1;
    state.rememberedType = RememberedType{};
}

}  // namespace trelvo
