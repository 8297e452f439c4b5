// Finds and reads the next record header of a dump.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "dump_records.h"

namespace tamsk {

// True for the characters of the six magics and for "0".
bool is_header_char(int character);

// Skips bytes that cannot belong to a magic, reads the magic and the rest of its header.
// "TIME" and "BROP" headers go into the data buffer; text_length receives the "TIME" text length.
int get_header_type(std::FILE* input, session_head_s& session, fru_head_s& fru, data_head_s& data,
                    data_buffer& buffer, std::size_t& text_length, unsigned print_mask,
                    std::FILE* report);

// Reads up to count bytes (and never more than the buffer holds); returns how many came.
std::size_t get_data(std::FILE* input, std::span<uint8_t> buffer, std::size_t count);

// Reads and drops count bytes; returns how many came.
std::size_t skip_data(std::FILE* input, std::size_t count);

}  // namespace tamsk
