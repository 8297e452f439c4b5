#pragma once
#include <cstddef>
#include <string>

namespace hessel {

// MD5 (RFC 1321) of the text's bytes as 32 lowercase hexadecimal digits.
std::string md5_hex(const char* text);

// Bytes as lowercase hexadecimal digits, two per byte.
std::string to_hex(const unsigned char* bytes, size_t n);

}  // namespace hessel
