// The dt command's argument parsing: the command line becomes a short list of option entries
// for the type display. Also the reader of the hexadecimal address texts it takes.
#pragma once

#include <cstdint>

namespace trelvo {

// One option entry: a name ("-symname", "-address", "-r", "-v") and its value.
struct DtEntry {
    char name[128];
    char value[128];
};
static_assert(sizeof(DtEntry) == 256);
constexpr int kMaxDtEntries = 10;
constexpr int kMaxDtLevel = 9;

// 1 when the type display ran, else 0 (the reason and the usage printed).
int JtStdDt(const char* text);
void JtStdDt_usage();

// After an optional lower-case "0x", 1 to 16 hexadecimal digits.
bool isHexAddress(const char* text);
// 1 with the value; 0 with all ones in it when isHexAddress would say false.
int parseHexAddress(const char* text, std::uint64_t* valueOut);

}  // namespace trelvo
