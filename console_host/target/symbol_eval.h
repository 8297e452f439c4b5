// Symbol texts resolved on the instance that owns the target: "[&][module[.extension]!]symbol"
// becomes load base of the module in the target - image base in its symbol handler + the
// symbol's address there.
//
// A cache of 256 slots, each one symbol handler with one module image loaded, is filled from
// the machine's driver list (jtrace's driver list, which gives each module's load base and
// folder) and from the search path, the registry value "TessanDevicePath" under
// "SOFTWARE\Zentha\Tessan\Global". All of the target-side state (this cache, the search path,
// the remembered field type of the type requests) is guarded by one lock: every function here
// and in type_info.h may be called from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>

namespace trelvo {

// Statuses of the target-side requests.
enum JtStatus : std::uint32_t {
    kJtSuccess = 0,
    kJtNoSymbol = 1,          // no symbol part, or a bare name that no symbol handler knows
    kJtNameTooLong = 2,       // module, extension or symbol of 64 characters or more
    kJtHandlerFailed = 3,     // a symbol handler could not be started
    kJtModuleNotLoaded = 4,   // the image does not load, or the module has no load base
    kJtDriverListFailed = 5,
    kJtNotFound = 6,          // the symbol or type is not in the module, or a type query failed
    kJtNoSearchPath = 7,      // the registry value is missing (a lookup goes on without it)
    kJtUnsupported = 9,       // a type request of another kind, or a type of an unsupported tag
    kJtFieldReadFailed = 30,  // the field was found but its bytes could not be read
    kJtBadRequest = 87,       // unsupported field options, or a malformed request record
};

constexpr int kFileCacheSlots = 256;
constexpr std::size_t kNamePartSize = 64;  // module, extension and symbol buffers

struct FileCacheSlot {
    std::uint32_t useCount;    // 0: free
    std::uint64_t imageBase;   // where the symbol handler loaded the image
    std::uint64_t loadBase;    // the module's base in the target; 0: none
    std::uint32_t inDriverList;
    char folder[128];          // the driver image's folder, or the path given at load
    char module[64];           // upper case
    char extension[64];        // as passed, or the default extension that loaded
};

constexpr const char* kSearchPathKey = "SOFTWARE\\Zentha\\Tessan\\Global";
constexpr const char* kSearchPathValue = "TessanDevicePath";

// 0 with the value written, or a JtStatus. A module whose image cannot be loaded is a failure.
std::uint32_t JtGetSymbolValue(const char* text, std::uint64_t* value);

// Splits a symbol text into the three 64-byte buffers (module and extension upper-cased):
// 1, or 0 with *status kJtNoSymbol or kJtNameTooLong.
int JtGetSymbolValue_parse(const char* text, char* module, char* extension, char* symbol, std::uint32_t* status);

// The slot holding the module (loaded when none does, evicting the least-used slot): its index,
// or -1 with *status kJtHandlerFailed or kJtModuleNotLoaded. An empty extension tries "sys",
// "dbg", "exe" and "dll"; path (folder or search path, may be null) goes before the search path.
int JtGetSymbolValue_cache(const char* module, const char* extension, const char* path, std::uint32_t* status);

// A copy of the slot that JtGetSymbolValue_cache gives, or nothing when it gives -1.
std::optional<FileCacheSlot> JtGetFileCacheEntry(const char* module, const char* extension, const char* path);

// Loads every module of the driver list into the cache with its load base: 1, or 0 when the
// list cannot be read.
int JtGetSymbolValue_drivers();
// Why the driver list could not be read the last time (the target image's error); empty when
// it was read.
std::string JtDriverListError();

// Reads the search path from the registry once.
void JtGetSymbolValue_key();

// load base - image base + symbol address in the slot: 1, or 0 (kJtNotFound) when the symbol
// is not in the module.
int JtGetSymbolValue_eval(int slot, const char* symbol, std::uint64_t* value);

// The slot whose symbol handler knows a type of this name (the last one found is asked
// first), or -1.
int JtFindTypeSlot(const char* name);

// Ends every symbol handler and empties the cache; the next lookup reads the search path and
// the driver list again.
void JtGetSymbolValue_cleanup();

}  // namespace trelvo
