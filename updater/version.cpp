#include "updater/version.h"

#include <cstdint>

namespace pavick {
namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The number at the text's start; wraps like a 32-bit int.
int32_t take_number(const char*& p)
{
    uint32_t n = 0;
    for (; is_digit(*p); ++p)
        n = n * 10u + static_cast<uint32_t>(*p - '0');
    return static_cast<int32_t>(n);
}

}  // namespace

int version_compare(const char* first, const char* second)
{
    const char* a = first;
    const char* b = second;
    for (;;) {
        int32_t na = take_number(a);
        int32_t nb = take_number(b);
        if (na != nb)
            return na < nb ? -1 : 1;
        while (!(is_digit(*a) && is_digit(*b))) {
            if (!*a)
                return *b ? -1 : 0;
            if (!*b)
                return 1;
            // bytes compare as signed values: 0x80 and up sort first
            signed char ca = static_cast<signed char>(*a);
            signed char cb = static_cast<signed char>(*b);
            if (ca != cb)
                return ca < cb ? -1 : 1;
            ++a;
            ++b;
        }
    }
}

}  // namespace pavick
