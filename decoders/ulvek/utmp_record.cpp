/*
 * Reads fixed-size login-accounting records from a file descriptor and takes numbers and texts out
 * of them at fixed byte offsets. The numeric getters assemble little-endian values byte by byte,
 * so they do not depend on the host's byte order or alignment; the text helpers stop at the first
 * zero byte within the field's size.
 */
#include "utmp_record.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace ulvek {

namespace {

// The byte at offset is the lowest: bytes 01 02 00 00 give 0x0201, which is 513.
uint32_t le32(const Record& r, size_t offset) {
    return static_cast<uint32_t>(r[offset]) | static_cast<uint32_t>(r[offset + 1]) << 8 |
           static_cast<uint32_t>(r[offset + 2]) << 16 | static_cast<uint32_t>(r[offset + 3]) << 24;
}

uint16_t le16(const Record& r, size_t offset) {
    return static_cast<uint16_t>(r[offset] | r[offset + 1] << 8);
}

} // namespace

int32_t ut_type(const Record& r) { return static_cast<int32_t>(le32(r, 0)); }
int32_t ut_pid(const Record& r) { return static_cast<int32_t>(le32(r, 4)); }
int16_t ut_termination(const Record& r) { return static_cast<int16_t>(le16(r, 332)); }
int16_t ut_exit_status(const Record& r) { return static_cast<int16_t>(le16(r, 334)); }
int32_t ut_session(const Record& r) { return static_cast<int32_t>(le32(r, 336)); }
// The time is read as a signed 32-bit value and then widened, so its range is that of int32_t.
int64_t ut_time(const Record& r) { return static_cast<int32_t>(le32(r, 340)); }

std::string strndup(const unsigned char* text, size_t size) {
    const char* s = reinterpret_cast<const char*>(text);
    // strnlen keeps the scan inside the field even when it holds no zero byte.
    size_t end = strnlen(s, size);
    size_t begin = 0;
    while (begin < end && (s[begin] == ' ' || s[begin] == '\t'))
        ++begin;
    while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    return std::string(s + begin, end - begin);
}

std::string field_text(const Record& r, Field f) {
    const char* s = reinterpret_cast<const char*>(field(r, f));
    return std::string(s, strnlen(s, f.size));
}

int read_record(int fd, Record& buffer, size_t* leftover, bool* failed) {
    size_t got = 0;
    while (got < kRecordSize) {
        // Short reads are repeated until the whole record is in; EINTR restarts the read without
        // losing the bytes gathered.
        ssize_t n = ::read(fd, buffer.data() + got, kRecordSize - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            std::perror("read");
            if (failed)
                *failed = true;
            return 0;
        }
        // At the end of the file got is the length of a partial record, 0 when the file ended on a
        // record boundary.
        if (n == 0) {
            if (leftover)
                *leftover = got;
            return 0;
        }
        got += static_cast<size_t>(n);
    }
    return 1;
}

} // namespace ulvek
