// The extension manager: up to 32 loaded extension libraries, the built-in bang commands that
// load, unload, list and choose them, and every extension command run under the guard.
#pragma once

#include <cstdint>

namespace trelvo {

constexpr int kMaxExtensions = 32;
constexpr int kExtNameSize = 128;

struct DllInfo {
    DllInfo* next;
    char name[kExtNameSize];  // as given to !load
    void* module;
};

struct DllInfoHeader {
    DllInfo* head;  // loaded, in load order
    DllInfo* tail;
    DllInfo* freeList;
    DllInfo* defaultDll;
};

extern DllInfo dllInfoArray[kMaxExtensions];
extern DllInfoHeader dllInfoHeader;

// Kinds of a bang command: the index in the built-in names, or one of these.
constexpr int kExtensionCommand = 9;
constexpr int kNoCommandName = 10;

enum CallResult { kCommandNotFound, kCommandRan, kCommandFaulted };

// Folder searched (before the program's own) for a library named without "/";
// $TRELVO_EXTENSION_DIR when set.
constexpr const char* kExtensionDirVariable = "TRELVO_EXTENSION_DIR";

bool JtBangCmd(const char* commandText, const char* arguments);
int JtDllParse(const char* text, char* extensionNameOut, char* commandOut);
bool JtDllLoad(const char* name);
bool JtDllUnload(const char* name);
bool JtDllDefault(const char* name);
bool JtDll_listExtensions();
bool JtDll_displayOurHelp(const char* arguments);
// A command that faulted is not offered to another extension: it may have changed the target.
CallResult JtDllCmd(const char* extensionName, const char* command, const char* arguments);
DllInfo* JtDll_find(const char* name, bool create, bool* created);
void JtDll_deleteElement(DllInfo* record);
bool JtDll_dllInit(DllInfo* record);
CallResult JtDll_call(DllInfo* record, const char* command, const char* arguments);

// Unloads every extension and empties the lists.
void JtDll_unloadAll();

}  // namespace trelvo
