// Symbol texts to target addresses.
#include "target/symbol_eval.h"

#include "target/target_state.h"

#include "symbols/symbols.h"

#include <cstdio>
#include <cstring>

namespace trelvo {
namespace {

// A bare name: the module of the slot that knows it as a type.
int bareNameSlot(const char* name, std::uint32_t* status)
{
    // A name too long for a slot's fields is refused before any slot is searched.
    if (std::strlen(name) >= kNamePartSize) {
        *status = kJtNameTooLong;
        return -1;
    }
    int slot = JtFindTypeSlot(name);
    if (slot < 0) *status = kJtNoSymbol;
    return slot;
}

}  // namespace

int JtGetSymbolValue_eval(int slot, const char* symbol, std::uint64_t* value)
{
    TargetState& state = targetState();
    TargetLock lock(state.mutex);
    std::uint64_t address = 0;
    // A slot not in use also records the library's last error.
    if (!slotInUse(slot) || !symbols::symbolFromName(static_cast<std::uint32_t>(slot), symbol, &address)) {
        noteLibraryError();
        return 0;
    }
    const FileCacheSlot& s = state.fileCache[slot];
    *value = s.loadBase - s.imageBase + address;
    return 1;
}

int JtTypeSlot(const char* text, char* bareType, std::uint32_t* status)
{
    TargetState& state = targetState();
    if (!std::strchr(text, '!')) {
        // A bare type name counts as one more use of the slot that knows it.
        int slot = bareNameSlot(text, status);
        if (slot < 0) return -1;
        if (state.fileCache[slot].useCount < UINT32_MAX) ++state.fileCache[slot].useCount;
        std::strcpy(bareType, text);
        return slot;
    }
    char module[kNamePartSize], extension[kNamePartSize];
    if (!JtGetSymbolValue_parse(text, module, extension, bareType, status)) return -1;
    if (!state.keyCached) JtGetSymbolValue_key();
    // This can load the module into a new slot, possibly evicting another one.
    return JtGetSymbolValue_cache(module, extension, nullptr, status);
}

std::uint32_t JtGetSymbolValue(const char* text, std::uint64_t* value)
{
    TargetState& state = targetState();
    TargetLock lock(state.mutex);
    char module[kNamePartSize], extension[kNamePartSize] = "", symbol[kNamePartSize];
    std::uint32_t status = kJtSuccess;
    if (!std::strchr(text, '!')) {
        const char* name = *text == '&' ? text + 1 : text;
        // The '&' is dropped, and the module is taken from the slot that knows the name as a type.
        // The extension stays "", so the cache matches by the default extensions.
        int slot = bareNameSlot(name, &status);
        if (slot < 0) return status;
        std::strcpy(module, state.fileCache[slot].module);
        std::strcpy(symbol, name);
    } else if (!JtGetSymbolValue_parse(text, module, extension, symbol, &status)) {
        return status;
    }
    // The search path must be read before the cache loads anything.
    if (!state.keyCached) JtGetSymbolValue_key();

    int slot = JtGetSymbolValue_cache(module, extension, nullptr, &status);
    if (slot < 0) return status;
    if (state.fileCache[slot].loadBase == 0) {
        // The module is not among the loaded drivers as far as the cache knows: read the driver
        // list again, it may have been loaded since.
        JtGetSymbolValue_cleanup();
        if (!JtGetSymbolValue_drivers()) return kJtDriverListFailed;
        slot = JtGetSymbolValue_cache(module, extension, nullptr, &status);
        if (slot < 0) return status;
        if (state.fileCache[slot].loadBase == 0) {
            *value = 0;
            return kJtModuleNotLoaded;
        }
    }
    // A module that is loaded but lacks the symbol gives kJtNotFound.
    return JtGetSymbolValue_eval(slot, symbol, value) ? kJtSuccess : kJtNotFound;
}

}  // namespace trelvo
