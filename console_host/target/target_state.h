// The target side's shared state and the helpers of its two halves; every function here
// expects the caller to hold the state's lock.
#pragma once

#include "target/symbol_eval.h"

#include "symbols/symbols.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace trelvo {

struct RememberedType {
    std::string name;  // bare type name; empty: nothing remembered
    int slot = -1;
    std::uint64_t imageBase = 0;
    std::uint32_t id = 0;
};

struct TargetState {
    std::recursive_mutex mutex;
    FileCacheSlot fileCache[kFileCacheSlots] = {};
    std::string searchPath;
    bool keyCached = false;
    bool driversCached = false;
    int lastTypeSlot = -1;
    int ntErrorCode = 0;  // errno value of the last failing library call
    std::string driverListError;  // why the driver list (the target image) could not be read
    RememberedType rememberedType;
};

TargetState& targetState();
using TargetLock = std::lock_guard<std::recursive_mutex>;

bool slotInUse(int slot);
// A type by name in one slot's symbol handler. "A.B" names the record B declared inside A: "A::B"
// in the symbol file, or "B" where the source was C, whose nested tags are global.
bool JtTypeFromName(int slot, const char* name, symbols::TypeFound* found);
// The slot for a type text "[module[.extension]!]type" and its bare type name (64 bytes), or
// -1 with *status.
int JtTypeSlot(const char* text, char* bareType, std::uint32_t* status);
// Prints the message and the system's text for the last library error (ntErrorCode).
void targetErrorMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Remembers the errno value of the library call that just failed.
void noteLibraryError();

}  // namespace trelvo
