/*
 * Hashes text with MD5 and renders byte arrays as lowercase hexadecimal, with md5_hex passing its
 * 16-byte digest through to_hex.
 */
#include "analysis_driver/digest.h"

#include <cstring>
#include <md5.h>

namespace hessel {

std::string md5_hex(const char* text)
{
    MD5_CTX md5;
    MD5Init(&md5);
    // A null text is hashed as zero bytes, so it still yields a digest.
    if (text)
        MD5Update(&md5, reinterpret_cast<const unsigned char*>(text), strlen(text));
    unsigned char digest[16];
    MD5Final(digest, &md5);
    return to_hex(digest, sizeof digest);
}

std::string to_hex(const unsigned char* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // The high nibble comes first: byte 0xA5 gives "a5".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace hessel
