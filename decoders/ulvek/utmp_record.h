// The login-accounting record: 384 bytes, the x86-64 C library's utmp layout, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ulvek {

constexpr size_t kRecordSize = 384;
using Record = std::array<unsigned char, kRecordSize>;

enum Kind : int32_t {
    RUN_LVL = 1,
    BOOT_TIME = 2,
    NEW_TIME = 3,
    OLD_TIME = 4,
    LOGIN_PROCESS = 6,
    USER_PROCESS = 7,
    DEAD_PROCESS = 8,
};

struct Field {
    size_t offset;
    size_t size;
};
constexpr Field kLine{8, 32};
constexpr Field kId{40, 4};
constexpr Field kUser{44, 32};
constexpr Field kHost{76, 256};
constexpr Field kAddr{348, 16};

// ut_type with its two padding bytes, read as one number.
int32_t ut_type(const Record& r);
int32_t ut_pid(const Record& r);
int16_t ut_termination(const Record& r);
int16_t ut_exit_status(const Record& r);
int32_t ut_session(const Record& r);
int64_t ut_time(const Record& r);
inline const unsigned char* field(const Record& r, Field f) { return r.data() + f.offset; }

// Text of a fixed-size field: up to its first zero byte, at most size, without leading and
// trailing blanks.
std::string strndup(const unsigned char* text, size_t size);
// Text of a fixed-size field up to its first zero byte, untrimmed.
std::string field_text(const Record& r, Field f);

// Reads one whole record, continuing after short reads. Returns 1 for a record, 0 at the end
// or on a read error ("read" and the system's text are printed, and *failed is set). A record
// cut short by the end of the file is not returned; its length goes to *leftover.
int read_record(int fd, Record& buffer, size_t* leftover, bool* failed = nullptr);

} // namespace ulvek
