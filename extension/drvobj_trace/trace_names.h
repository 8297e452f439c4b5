// Kernel-trace ring names, record labels and record kinds. No target record is read here: the
// 64-bit-target views use the same tables.
#pragma once

#include "framework/names.h"

#include <cstdint>
#include <span>

namespace brendl::trace {

// Rings a trace control record describes (indexes 0-9); rings 0-8 have names and labels. The
// 64-bit trace driver describes 16 rings and names 0-12.
constexpr std::uint32_t kRingCount = 10;
constexpr std::uint32_t kNamedRings = 9;

// Short ring name ("unknown" for any other index).
std::span<const NameRow> ringNameRows();
const char* jtrace_buffer_name(std::uint32_t ring);
// Label of a record line ("" for an index without one).
std::span<const NameRow> ringLabelRows();
const char* jtrace_ring_label(std::uint32_t ring);

// Record kinds: a format word of 0-13 is a kind, a larger one the address of a format text (the
// 64-bit trace driver's kinds run to 17).
constexpr std::uint32_t kLastRecordKind = 13;
// The text of kinds 0-12 (64-bit trace driver: 3-16); null for the others.
const char* jtrace_kind_text(std::uint32_t kind);

// value as 8 upper-case hexadecimal digits and a NUL (buffer of at least 9 bytes).
void jtrace_hex8(std::uint32_t value, char* buffer);

}  // namespace brendl::trace
