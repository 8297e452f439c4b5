// !devstack and !features live in the second extension library, loaded afresh for each call.
#pragma once

namespace brendl {

// The file the loader looks for: by name through the library search path, then in the folder this
// library was loaded from. Tests point it elsewhere; a reset returns to the default.
extern const char* pellixLibrary;

// The loaded and initialised library, or null after "Could not locate pellix.dll, ...".
void* loadPellixDll();

}  // namespace brendl
