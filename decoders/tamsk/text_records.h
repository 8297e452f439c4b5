// Records that carry text: old fuel-gauge entries and over-provisioning output.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>

#include "dump_records.h"

namespace tamsk {

// The stored "TIME" text, magic included.
void dump_old_fuel_gauge(std::span<const uint8_t> text, std::FILE* report);

// Copies the text that follows the header; non-zero when the input ends before all of it came.
int dump_brisca_over_provisioning(std::FILE* input, const brisca_over_provisioning_head_s& head,
                                  unsigned print_mask, std::FILE* report);

}  // namespace tamsk
