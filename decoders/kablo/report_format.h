// Value formatters of the reports: times, minutes, policies and printf-style values.
#pragma once

#include "node.h"

#include <cstdint>
#include <cstdio>

namespace kablo {

// Seconds since 1 January of year 1; kind 1 date, 2 time of day, else both. Static buffer.
const char* timeformat(uint32_t seconds, int kind);
// Minutes as "hh:mm"; null for a missing or empty text.
const char* hhmm(const char* text);
const char* hspolicytype(const char* text);

void printline(FILE* out, const char* label, const char* value);
// One integer or one text through a format of the report tables; each has its own buffer.
const char* iformat(const char* format, int32_t value);
const char* iformat_na(const char* format, int32_t value, int32_t marker);
const char* vformat(const char* format, const char* text);

void child_print_timestamp(FILE* out, const node* n, const char* name, const char* label, int column);

}  // namespace kablo
