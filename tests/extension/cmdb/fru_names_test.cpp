// The decoders of the readable drive blocks: where they name otherwise than the configuration
// dump's, the catch-alls, and the probational text at its full room.
#include "cmdb/fru_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// One row per decoded value: the decoder, the raw 32-bit input and the exact text it must return,
// so decoders of different fields share one loop.
struct NameCase {
    const char* (*fn)(std::uint32_t);
    std::uint32_t value;
    const char* name;
};

// Values are matched whole, not bit by bit: 0x1 alone is FRU_INITIALIZED but 0x3 falls to the
// catch-all. The death reasons 17 and 22, lying between named ones, show that gaps in a range get
// the unknown name too.
const NameCase kNames[] = {
    {brendl::fru_flag_name, 0x1, "FRU_INITIALIZED"},
    {brendl::fru_flag_name, 0x40000, "FRU_NR_IN_PROGRESS"},
    {brendl::fru_flag_name, 0x20000000, "FRU_FRU_PROACTIVE_COPYING"},
    {brendl::fru_flag_name, 0x8, "Unknown FRU flag"},
    {brendl::fru_flag_name, 0x20000, "Unknown FRU flag"},
    {brendl::fru_flag_name, 0x80000000, "Unknown FRU flag"},
    {brendl::fru_flag_name, 0x3, "Unknown FRU flag"},
    {brendl::fru_state_name, 0, "REMOVED"},
    {brendl::fru_state_name, 2, "POWERING UP"},
    {brendl::fru_state_name, 4, "ENABLED"},
    {brendl::fru_state_name, 5, "Unknown FRU state"},
    {brendl::drive_death_reason_name, 16, "DRIVE_ENCL_TYPE_MISMATCH"},
    {brendl::drive_death_reason_name, 17, "DRIVE_DEATH_UNKNOWN"},
    {brendl::drive_death_reason_name, 21, "DRIVE_ENCL_COOLING_FAULT"},
    {brendl::drive_death_reason_name, 22, "DRIVE_DEATH_UNKNOWN"},
    {brendl::drive_death_reason_name, 0xFFFFFFFF, "DRIVE_DEATH_UNKNOWN"},
    {brendl::fru_sig_cache_flag_name, 0x80, "FRU_SIG_CACHE_INVALIDATE"},
    {brendl::fru_sig_cache_flag_name, 0, "Unknown FRU Signature Cache flag"},
    {brendl::fru_sig_cache_flag_name, 0x3, "Unknown FRU Signature Cache flag"},
    {brendl::fru_sig_cache_flag_name, 0x100, "Unknown FRU Signature Cache flag"},
};

TEST(FruNames, NamesAndCatchAlls) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(c.fn(c.value), c.name);
    }
}

TEST(FruNames, ProbationalTextWithinItsRoom) {
    char buffer[brendl::kPdStateTextRoom];
    EXPECT_STREQ(brendl::pd_state_text(5, buffer), "PD_CANCEL");
    EXPECT_STREQ(brendl::pd_state_text(6, buffer), "Unknown PD state: 6");
    // The longest text fills the room to its last byte.
    EXPECT_STREQ(brendl::pd_state_text(0x80000000, buffer), "Unknown PD state: -2147483648");
    // The value prints signed, so 0x80000000 gives the longest text: 18 characters of prefix plus
    // 11 of -2147483648 is 29, and with its NUL that is 30 bytes, all of kPdStateTextRoom.
    EXPECT_EQ(std::strlen(buffer) + 1, sizeof buffer);
}

TEST(FruNames, SlotOfAMask) {
    // The slot is the highest set bit: 0x6 gives 2 and 0x80000001 gives 31, while 0 gives 0 just
    // as 1 does.
    const std::uint32_t masks[][2] = {{0, 0}, {1, 0}, {0x6, 2}, {0x4000, 14}, {0x80000001, 31}};
    for (const auto& m : masks)
        EXPECT_EQ(brendl::fru_slot_of_mask(m[0]), m[1]) << m[0];
}

}  // namespace
