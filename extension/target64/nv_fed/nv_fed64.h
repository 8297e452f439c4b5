// What the non-volatile, remap, tracking-table and EMM views of the 64-bit-target flavour offer
// beyond their commands.
#pragma once

namespace brendl::t64 {

// The remap thread's database at VERIDADOR!RemapDatabase; with headerOnly clear, its request list
// follows.
void remap_database_print(bool headerOnly);

}  // namespace brendl::t64
