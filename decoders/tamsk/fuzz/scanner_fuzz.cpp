// libFuzzer target: the record scanner and every formatter behind it, over arbitrary dumps.
// Built and run by run-fuzz.sh beside this file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static std::FILE* report = std::fopen("/dev/null", "w");
    if (size < 3 || !report)
        return 0;
    // The first two bytes choose the print mask, so that every printer is reached.
    unsigned print_mask = unsigned(data[0] | (data[1] & 0x01) << 8);
    std::FILE* input = fmemopen(const_cast<uint8_t*>(data + 2), size - 2, "rb");
    if (!input)
        return 0;
    tamsk::decode_dump(input, report, print_mask);
    std::fclose(input);
    return 0;
}
