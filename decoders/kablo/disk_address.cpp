/*
 * Converts between dotted disk addresses and a packed index. The bus sits at bit 16 and up, the
 * enclosure at bit 12, an optional letter at bit 8 and the disk number below. Each printer formats
 * into its own static buffer, which the next call to that printer overwrites.
 */
#include "disk_address.h"

#include <cstdio>

namespace kablo {

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits and the dot after them; false when anything else ends the field.
bool field_until_dot(const char*& p, uint32_t& value)
{
    value = 0;
    for (; is_digit(*p); ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    if (*p != '.')
        return false;
    ++p;
    return true;
}

}  // namespace

// Example "1.2.B3": bus 1, enclosure 2, letter B counts 2 and disk 3, giving 65536 + 8192 + 512 +
// 3 = 74243. A missing disk number counts as 0, and only the end of the text or whitespace may
// follow it.
int32_t dot2idx(const char* text)
{
    if (!text)
        return -1;
    const char* p = text;
    while (is_white(*p))
        ++p;
    if (!*p)
        return -1;
    uint32_t bus, enclosure;
    if (!field_until_dot(p, bus) || !field_until_dot(p, enclosure))
        return -1;
    uint32_t letter = 0;
    if (*p >= 'A' && *p <= 'F')
        letter = static_cast<uint32_t>(*p++ - 'A' + 1);
    else if (*p >= 'a' && *p <= 'f')
        letter = static_cast<uint32_t>(*p++ - 'a' + 1);
    uint32_t disk = 0;
    for (; is_digit(*p); ++p)
        disk = disk * 10u + static_cast<uint32_t>(*p - '0');
    if (*p && !is_white(*p))
        return -1;
    return static_cast<int32_t>(disk + bus * 65536u + enclosure * 4096u + letter * 256u);
}

const char* idx2cfg(int32_t index)
{
    static char buf[64];
    if (index == -1)
        return "";
    uint32_t i = static_cast<uint32_t>(index);
    unsigned bus = (i >> 16) & 0xf, enclosure = (i >> 12) & 0xf, letter = (i >> 8) & 0xf, disk = i & 0xff;
    // letter + 9 printed in hex turns 1 to 6 back into A to F, so 74243 prints "Bus 1 Enclosure 2
    // Disk B3".
    if (letter)
        std::snprintf(buf, sizeof buf, "Bus %u Enclosure %u Disk %X%u", bus, enclosure, letter + 9, disk);
    else
        std::snprintf(buf, sizeof buf, "Bus %u Enclosure %u Disk %u", bus, enclosure, disk);
    return buf;
}

const char* idx2cfgenc(int32_t index)
{
    static char buf[64];
    if (index == -1)
        return "";
    uint32_t i = static_cast<uint32_t>(index);
    std::snprintf(buf, sizeof buf, "Bus %u Enclosure %u", (i >> 16) & 0xf, (i >> 12) & 0xf);
    return buf;
}

}  // namespace kablo
