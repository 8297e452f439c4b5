// The decoders that finish one logical-unit line of the array-database table view: the view prints
// the line's head and the value, the decoder appends the names (each with one blank before it) and
// the line end. They read no target record, so every flavour prints from the same rows.
#pragma once

#include "framework/names.h"

#include <cstdint>
#include <span>

namespace brendl {

// The one name of a unit state 0-20; nothing for another value.
void drt_print_lu_state(std::uint32_t state);
// The names of the set bits of unit_type, in the table's order.
void drt_print_lu_unit_type(std::uint32_t unitType);
// The names of the set bits of the status word's low eight bits.
void drt_print_lu_status(std::uint32_t status);
// Three names (default SP, auto-assign, auto-trespass) and the lock when its bit is set.
void drt_print_lu_assign_word(std::uint32_t assignWord);

// The text of the row holding value (unknown when none does; null prints nothing), then the line end.
void drt_print_value_name(std::span<const NameRow> rows, std::uint32_t value, const char* unknown);
// The text of every row whose bit is set in word, in the rows' order, then the line end: the
// common tail of the drt flag decoders (their texts carry the blank before the name).
void drt_print_set_bits(std::span<const NameRow> rows, std::uint32_t word);

}  // namespace brendl
