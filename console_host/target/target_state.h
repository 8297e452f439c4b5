// The target side's shared state and the helpers of its two halves; every function here
// expects the caller to hold the state's lock.
#pragma once

#include "target/symbol_eval.h"

#include "symbols/symbols.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace trelvo {

struct RememberedType {
    std::string name;  // bare type name; empty: nothing remembered
    int slot = -1;
    std::uint64_t imageBase = 0;
    std::uint32_t id = 0;
};

// A member that a field request found: its place and size in the record and, for a bit field,
// fieldBitsWord. Kept by slot, module, record type id and field text while the slot's module
// stays loaded, since a walk asks the same few members of every element; only members found
// whole are kept, so a lookup that fails is made again and says so again.
struct FieldAnswer {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t bits = 0;
};
struct FieldKey {
    int slot = -1;
    std::uint64_t imageBase = 0;
    std::uint32_t typeId = 0;
    std::string field;
    bool operator==(const FieldKey&) const = default;
};
struct FieldKeyHash {
    std::size_t operator()(const FieldKey& k) const;
};
// Field answers kept at most; the store starts over when full (field texts come from the asker).
constexpr std::size_t kFieldAnswerLimit = 4096;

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
    std::unordered_map<FieldKey, FieldAnswer, FieldKeyHash> fieldAnswers;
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
// The kept answer for key, or null.
const FieldAnswer* knownField(const FieldKey& key);
void keepField(const FieldKey& key, const FieldAnswer& answer);
// Prints the message and the system's text for the last library error (ntErrorCode).
void targetErrorMsg(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Remembers the errno value of the library call that just failed.
void noteLibraryError();

}  // namespace trelvo
