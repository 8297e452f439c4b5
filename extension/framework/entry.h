// The width-independent half of the three entry points; the table forms' exports call these.
#pragma once

namespace brendl {

// After the table copy: the banner, then the load-time caches.
void onLoad();
// CheckVersion: no version check, only a fresh abort flag.
void onCheckVersion();

}  // namespace brendl
