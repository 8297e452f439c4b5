// Record layouts of a drive statistics dump. Multi-byte header fields are big-endian.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace tamsk {

struct standard_head_s {
    char magic[4];
    uint8_t length[2];
};

// Session, drive and scan records count the year from 2000 and months 1-12;
// the over-provisioning record counts from 1900 and months 0-11.
struct timestamp_s {
    uint8_t year, month, day, hour, minute, second;
};

struct session_head_s {
    standard_head_s head;
    uint8_t numbers[5];
    timestamp_s time;
};

struct fru_head_s {
    standard_head_s head;
    uint8_t number[4];
    uint8_t location[3];
    char first_text[21];
    char part_number[13];  // the first 9 characters are the drive's part number
    char last_text[10];
    timestamp_s time;
};

struct data_head_s {
    standard_head_s head;  // length counts the whole record, header included
    uint8_t variant_id;
};

struct brisca_over_provisioning_head_s {
    standard_head_s head;  // length counts the text after the header
    timestamp_s time;
};

static_assert(sizeof(standard_head_s) == 6 && sizeof(timestamp_s) == 6);
static_assert(sizeof(session_head_s) == 17 && sizeof(fru_head_s) == 63);
static_assert(sizeof(data_head_s) == 7 && sizeof(brisca_over_provisioning_head_s) == 12);

constexpr std::size_t data_buffer_size = 2048;
using data_buffer = std::array<uint8_t, data_buffer_size>;

// Scanner results.
enum header_type : int {
    header_eof = 0,
    header_damaged = 1,
    header_session = 2,
    header_fru = 3,
    header_old_fuel_gauge = 4,
    header_data = 5,
    header_session_old = 9,
    header_brisca = 10,
};

// Print mask bits.
constexpr unsigned print_session = 0x01;
constexpr unsigned print_fru = 0x02;
constexpr unsigned print_data_header = 0x04;
constexpr unsigned print_formatted = 0x08;
constexpr unsigned print_raw = 0x10;
constexpr unsigned print_write_amplification = 0x20;
constexpr unsigned print_brisca_header = 0x40;
constexpr unsigned print_trace = 0x100;

constexpr unsigned default_print_mask = 79;
constexpr unsigned raw_print_mask = 87;

// Write counts of one page; all bits set means not found.
struct log_counts_s {
    uint64_t nand_writes;
    uint64_t host_writes;
};
constexpr uint64_t count_not_found = ~uint64_t(0);
using log_2f_s = log_counts_s;
using log_30_s = log_counts_s;
using log_31_s = log_counts_s;
using log_37_s = log_counts_s;

// The drive last named in the dump.
struct drive_info_s {
    fru_head_s fru;
    log_2f_s log_2f;
    log_30_s log_30;
    log_31_s log_31;
    log_37_s log_37;
};

}  // namespace tamsk
