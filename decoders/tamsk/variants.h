// Data variants: reading one variant's data and handing it to its printer.
#pragma once
#include <cstdio>

#include "dump_records.h"

namespace tamsk {

constexpr int max_variant_length = 1111;

// The variant's name, "UNKNOWN" for an id without one.
const char* cvt_varient_id(int id);

// Reads the data that follow a data header and prints them. Non-zero when the record is damaged:
// a length shorter than the header, or a record that the input ends inside.
int get_and_dump_varient(drive_info_s& drive, std::FILE* input, const data_head_s& head,
                         data_buffer& buffer, unsigned print_mask, bool old_format, std::FILE* report);

}  // namespace tamsk
