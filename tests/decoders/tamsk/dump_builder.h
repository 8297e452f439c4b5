// Builds dump records, SCSI log pages and ATA SMART data for the decoder's tests,
// and runs the decoder over them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsk_test {

using bytes = std::vector<uint8_t>;

bytes cat(std::initializer_list<bytes> parts);
bytes text_bytes(const std::string& text);
bytes big_endian(uint64_t value, int width);
bytes little_endian(uint64_t value, int width);

// Calendar values; each record stores them in its own style.
struct stamp {
    int year, month, day, hour, minute, second;
};

bytes session_record(const std::string& magic, std::array<uint8_t, 5> numbers, stamp when);

struct drive_fields {
    uint32_t number;
    std::array<uint8_t, 3> location;
    std::string first_text;
    std::string part_number;
    std::string last_text;
    stamp when;
};
bytes drive_record(const drive_fields& drive);

// The length field counts the whole record unless given.
bytes data_record(uint8_t variant, const bytes& data);
bytes data_record(uint8_t variant, const bytes& data, uint16_t length);

bytes brisca_record(stamp when, const std::string& text);
bytes brisca_record(stamp when, const std::string& text, uint16_t length);

// "TIME" and the text after it.
bytes time_record(const std::string& text);

struct log_parameter {
    uint16_t code;
    bytes value;
    uint8_t control = 0x03;
};
// A log page whose length field counts its parameters.
bytes log_page(uint8_t page, const std::vector<log_parameter>& parameters);

struct smart_attribute {
    uint8_t id;
    uint16_t flags;
    uint8_t current;
    uint8_t worst;
    uint64_t raw;  // 48 bits
};
struct smart_status {
    uint8_t offline_status;
    uint8_t self_test_status;
    uint16_t offline_seconds;
    uint8_t vendor_byte;
    uint8_t offline_capability;
    uint16_t smart_capability;
    uint8_t error_logging;
    uint8_t self_test_checkpoint;
    uint8_t short_minutes;
    uint8_t extended_minutes;
};
// The 512-byte SMART data structure with its checksum in the last byte.
bytes smart_data(uint16_t revision, const std::vector<smart_attribute>& attributes,
                 const smart_status& status);
// The SMART data behind a page 0x30 header.
bytes smart_page(const bytes& smart);

struct decoded {
    int status;
    std::string report;
};
// The record loop over a dump, in-process.
decoded decode(const bytes& dump, unsigned print_mask);

struct program_run {
    int status;
    std::string out;  // standard output
};
// The whole program; "{dump}" in args stands for the path of the dump written to a file.
program_run run_program(const bytes& dump, std::vector<std::string> args);

// A fresh path in the test's temporary folder.
std::string temp_path(const std::string& name);
std::string read_file(const std::string& path);

}  // namespace tamsk_test
