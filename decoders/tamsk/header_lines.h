// One report line per record header.
#pragma once
#include <cstdio>
#include <string>

#include "dump_records.h"

namespace tamsk {

std::string format_stdhead(const standard_head_s& head);
std::string format_timestamp(const timestamp_s& time);       // year from 2000, month 1-12
std::string format_perl_localtime(const timestamp_s& time);  // year from 1900, month 0-11

// A fixed-size text field ends at its first zero byte, at the end of the field at the latest.
std::string field_text(const char* field, std::size_t size);

void dump_session_header(const session_head_s& session, std::FILE* report);
void dump_fru_header(const fru_head_s& fru, std::FILE* report);
void dump_data_header(const data_head_s& data, std::FILE* report);
void dump_brop_header(const brisca_over_provisioning_head_s& brop, std::FILE* report);

}  // namespace tamsk
