// The unit event log view's readers over the copies !getlog makes of the in-memory log pages and
// of the non-volatile image.
#pragma once

#include <cstdint>

namespace brendl {

// One event record, unpacked.
struct UlogEvent {
    std::uint16_t cru;
    std::uint8_t kind;  // 1: one status word, 2: two, else the status byte
    std::uint8_t status_byte;
    std::uint16_t code;  // 0: an empty record
    std::uint32_t time;
    std::uint32_t argument;
    std::uint32_t status1;
    std::uint32_t status2;
};

// The record of absolute index i from the page copy; false when its page is not there or not in use.
bool getlog_ring_record(std::uint32_t index, UlogEvent& event);
// The big-endian word at byte position pos of the image copy; 0xFFFFFFFF with
// "read_non_vol_word 0x%x > 0x%x\n" when it does not lie wholly inside the image.
std::uint32_t read_non_vol_word(std::uint32_t pos);
// The record at ring position p of the image copy (no second status word: status2 is 0).
void getlog_nv_record(std::uint32_t position, UlogEvent& event);

}  // namespace brendl
