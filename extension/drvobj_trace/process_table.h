// The process table's readers, which the clock, pipe, scoreboard and back-end views share.
#pragma once

#include "framework/record.h"

#include <cstdint>
#include <string>

namespace brendl {

// The SPTBL or UPTBL at address into a copy of the profile's size; false after the read-failure
// message naming the record.
bool sptbl_read(std::uint32_t address, Record& sptbl);
bool uptbl_read(std::uint32_t address, Record& uptbl);
Record sptbl_record();
Record uptbl_record();

// A process name read in one piece of the profile's name room and cut one byte short of it; empty
// when the read fails (not reported) or the address is 0.
std::string process_name_block(std::uint32_t nameAddress);

// The name of the process whose SPTBL is at address: its UPTBL's name, read in one piece; empty
// when the entry has no UPTBL or no name. False after a failed SPTBL or UPTBL read (reported).
bool process_owner_name(std::uint32_t sptbl, std::string& name);

// A name read one byte at a time (break test before each byte) into room bytes, cut to room - 1
// characters; false after a break or a failed byte read (reported with name).
bool process_text(std::uint32_t address, const char* name, std::uint32_t room, std::string& text);

}  // namespace brendl
