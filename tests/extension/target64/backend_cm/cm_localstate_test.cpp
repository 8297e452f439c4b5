// !cm_localstate over a module holding CM_LOCAL: the short form with the stability limits of both
// fault types, the verbose form with timers, descriptors, queues and the database FRU numbers read
// at their field's offset, unknown states, and what a failed read leaves of the view.
#include "cm_requests_target.h"

#include <string>

namespace {

// Fixture for !cm_localstate. SetUp fills the CM_LOCAL global field by field, and shortForm,
// verbosePart and dbFrus spell out the text for exactly those values, so a test changes one field
// or fails one read and then edits the expected text to match.
class LocalState : public CmRequests {
protected:
    void SetUp() override
    {
        CmRequests::SetUp();
        // Each value here has its text in shortForm, so a change belongs in both places.
        // flaky_max_deaths[1] of 0xFFFFFFFF is expected as "max_deaths -1", which means the count
        // is printed as a signed 32-bit number.
        local().set("state", 11).set("flags", 0x40).set("chassis_type", 2).set("hours_since_last_resend", 0x18)
            .set("cm_revision", 0x305).set("peer_state", 4).set("peer_death_reason", 9).set("peer_cm_revision", 0x304)
            .set("peer_death_message_board", 0x77).set("peer_initing_flags", 0x3).set("cache_state", 1)
            .set("max_fru_num", 0x3c0).set("num_valid_frus", 0x2d).set("num_db_frus", 4).set("num_frus_spinning_up", 1)
            .set("num_frus_powering_up", 2).set("num_aplu_frus_powering_up", 3).set("num_frus_core_req", 5)
            .set("num_frus_init_removed", 6).set("max_encl_allowed", 0x40).set("fru_stability_enabled", 0x3)
            .set("flaky_drive_timelimit[0]", 600).set("flaky_drive_timelimit[1]", 120).set("flaky_max_deaths[0]", 3)
            .set("flaky_max_deaths[1]", 0xFFFFFFFF);
        // These fields show only in the verbose form. Most 64-bit pointers print in full, but
        // orig_sysconfig_p 0xFFFFF80020006000 is expected as "Orig sys config: 0x20006000", its
        // low 32 bits.
        local().set("peer_sniff_timeout_cnt", 0x11).set("peer_sniff_timeout_id", 0x12)
            .set("fw_rev_sniff_timeout_id", 0x13).set("fw_rev_sniff_timeout_cnt", 0x14).set("peer_sniff_active_count", 0x15)
            .set("peer_sniff_active_max", 0x16).set("environ_sniff_timeout_cnt", 0x17).set("environ_sniff_timeout_id", 0x18)
            .set("environ_unsol_timeout_cnt", 0x19).set("environ_unsol_timeout_id", 0x1a).set("fru_sniff_timeout_cnt", 0x1b)
            .set("fru_sniff_timeout_id", 0x1c).set("clock_update_timeout_cnt", 0x1d).set("clock_update_timeout_id", 0x1e)
            .set("r3m_fd", 0x21).set("pio_fd", 0x22).set("zov_fd", 0x23).set("aep_fd", 0x24).set("bem_fd", 0x25)
            .set("cmi_fd", 0x26).set("cm_fd", 0x27).set("cm_init_fd", 0x28).set("cm_scoreboard", 0xFFFFF80020001000ull)
            .set("oneshot_scbd", 0xFFFFF80020002000ull).set("be_reply_scbd", 0xFFFFF80020003000ull)
            .set("host_request_queue", 0xFFFFF80020004000ull).set("peer_message_queue", 0xFFFFF80020005000ull)
            .set("orig_sysconfig_p", 0xFFFFF80020006000ull).set("sys_cache_vid", 0x31).set("sys_dsa_vid", 0x32)
            .set("sys_log_vid", 0x33).set("dd_ms_vid", 0x34).set("peer_queue_lock", 0xFFFFF80020007000ull);
        // Entry i holds 0x100 + i, the same formula dbFrus prints, so dbFrus(n) matches the first
        // n entries.
        for (int i = 0; i < 8; ++i)
            local().set("db_fru_numbers[" + std::to_string(i) + "]", 0x100 + i);
    }
    // Each call returns a builder on the same global, so tests can overwrite single fields over
    // SetUp's values.
    testkit::RecordBuilder local() { return target->global("VERIDADOR!cm_local", "CM_LOCAL"); }
    // The record's address goes into the header line, and field offsets are added to it to place
    // failed reads.
    std::uint64_t at() const { return symbol("VERIDADOR!cm_local"); }

    // The defaults match SetUp's state 11 and cache state 1. Callers pass the whole text after the
    // opening parenthesis, hex number included.
    std::string shortForm(const char* state = "0xb): CM_STATE_READY", const char* cache = "0x1): CM_CACHE_ENABLED") const
    {
        return printfText("CM_LOCAL(0x%llx):\nState(", ull(at())) + state + ",  Flags: 0x40\n"
               "Chassis Type: 0x2,   Hours Since Last Resend: 0x18\n"
               "CM Revision: 0x305\n"
               "\nPeer State(0x4): CM_PEER_DEAD"
               "\nPeer Death Reason(0x9): CM_PEER_KILLED_BY_DSA"
               "\nPeer CM Revision: 0x304 Peer Death Message: 0x77\n"
               "Peer Initing Flags: 0x3\n"
               "\nCache State(" + cache +
               "\n\nMax Fru Num: 0x3c0 Valid Frus: 0x2d DB Frus: 0x4\n"
               "Frus Spinning up: 0x1 Frus Powering Up: 0x2\n"
               "APLU Dependent Frus Powering Up: 0x3\n"
               "Frus Core Required: 0x5 Frus Init Removed: 0x6 Max Encl Allowed: 0x40\n"
               "FRU Stability Enabled Bit Mask: 0x3\n"
               "FRU Stability Fault Type: Asserted PBC\ttimelimit 600 seconds\tmax_deaths 3\n"
               "FRU Stability Fault Type: DH Timeout\ttimelimit 120 seconds\tmax_deaths -1\n";
    }
    static std::string verbosePart()
    {
        return "\nPeer Sniff Timeout cnt:    0x11  Firmware Weekly Rev Test Timeout id:  0x13\n"
               "Firmware Weekly Rev Test Timeout cnt:  0x14\n"
               "Peer Sniff Timeout id: 0x12\n"
               "Peer Sniff Active cnt:     0x15   Peer Sniff Active max: 0x16\n"
               "Environ Sniff Timeout cnt: 0x17  Environ Sniff Timeout id: 0x18\n"
               "Environ Unsol Timeout cnt: 0x19 Environ Unsol Timeout id: 0x1a\n"
               "Fru Sniff Timeout cnt:     0x1b      Fru Sniff Timeout id: 0x1c\n"
               "Clock Update Timeout cnt:  0x1d   Clock Update Timeout id: 0x1e\n"
               "\nr3m_fd: 0x21    pio_fd: 0x22      zov_fd: 0x23  \n"
               "   aep_fd: 0x24      bem_fd: 0x25       cmi_fd: 0x26  \n"
               "       cm_fd:  0x27       cm_init_fd: 0x28\n"
               "\nCM Scoreboard: 0xfffff80020001000  Oneshot Scoreboard: 0xfffff80020002000  "
               "Be_reply Scoreboard: 0xfffff80020003000\n"
               "Host Request Queue: 0xfffff80020004000  Peer Message Queue: 0xfffff80020005000\n"
               "Orig sys config: 0x20006000\n"
               "\nSys Cache Vid: 0x31  Sys Dsa Vid: 0x32\n"
               "Sys Log Vid: 0x33  dd_ms_vid: 0x34\n"
               "Peer Queue Lock: 0xfffff80020007000\n"
               "\n";
    }
    // The count lets a test stop the list where a read fails, as DatabaseFruNumbersAtTheirField
    // does with 2.
    static std::string dbFrus(int count = 8)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += printfText("db_fru_numbers[%d] = 0x%x\n", i, 0x100 + i);
        return text;
    }
};

TEST_F(LocalState, ShortAndVerboseForms)
{
    struct Case {
        const char* args;
        bool verbose;
    };
    // No argument and "0" give the short form; "1" and "2" both add the same verbose lines and FRU
    // numbers.
    const Case cases[] = {{"", false}, {"0", false}, {"1", true}, {"2", true}};
    for (const Case& c : cases)
        EXPECT_EQ(run("cm_localstate", c.args), shortForm() + (c.verbose ? verbosePart() + dbFrus() : ""))
            << "verbosity '" << c.args << "'";
}

TEST_F(LocalState, UnknownStates)
{
    struct Case {
        std::uint64_t state, cache;
        const char* stateText;
        const char* cacheText;
    };
    // State 12 and cache 2 have no name. A cache state of 0x100000001 prints as 0x1 yet reads
    // "Unknown State" rather than CM_CACHE_ENABLED, so the name is not chosen by the low 32 bits
    // alone.
    const Case cases[] = {
        {12, 1, "0xc): Unknown State", "0x1): CM_CACHE_ENABLED"},
        {11, 2, "0xb): CM_STATE_READY", "0x2): Unknown State"},
        {0, 0, "0x0): CM_STATE_POWER_ON", "0x0): CM_CACHE_DISABLED"},
        {11, 0x100000001ull, "0xb): CM_STATE_READY", "0x1): Unknown State"},
    };
    for (const Case& c : cases) {
        // Every case sets both fields, so no case relies on what the one before it left in target
        // memory.
        local().set("state", c.state).set("cache_state", c.cache);
        EXPECT_EQ(run("cm_localstate"), shortForm(c.stateText, c.cacheText)) << c.state << " " << c.cache;
    }
}

// A peer state with a high bit set names no state; its number shows the low 32 bits.
TEST_F(LocalState, PeerStateWithHighBits)
{
    local().set("peer_state", 0x100000001ull);
    std::string want = shortForm();
    // 29 is the length of "Peer State(0x4): CM_PEER_DEAD", so only that text is replaced.
    want.replace(want.find("Peer State(0x4): CM_PEER_DEAD"), 29, "Peer State(0x1): Unknown State");
    EXPECT_EQ(run("cm_localstate"), want);
}

// A stability limit that cannot be read shows 0 after its text, and the view goes on: the other
// limit, the verbose lines and the database FRU numbers. Both limits of fault type 1 fail, after
// the sound ones of type 0. Only a record that cannot be opened ends the view.
TEST_F(LocalState, AFailedLimitReadShowsZeroAndTheViewGoesOn)
{
    // The limits are 4-byte entries, so +4 is element [1], fault type 1 (DH Timeout). Its element
    // [0] stays readable.
    const std::uint64_t time1 = at() + offsetOf("CM_LOCAL", "flaky_drive_timelimit") + 4;
    const std::uint64_t deaths1 = at() + offsetOf("CM_LOCAL", "flaky_max_deaths") + 4;
    host.memory.failReads(time1, 4);
    host.memory.failReads(deaths1, 4);
    std::string want = shortForm() + verbosePart() + dbFrus();
    // Only the tail after "DH Timeout\t" is replaced: the label prints before each limit read, and
    // each failure line is followed by a 0 in place of the value.
    const std::string sound = "timelimit 120 seconds\tmax_deaths -1\n";
    want.replace(want.find(sound), sound.size(),
                 printfText("Read CM_LOCAL.flaky_drive_timelimit @ 0x%llx failed.\n", ull(time1)) +
                     "timelimit 0 seconds\t" +
                     printfText("Read CM_LOCAL.flaky_max_deaths @ 0x%llx failed.\n", ull(deaths1)) + "max_deaths 0\n");
    EXPECT_EQ(run("cm_localstate", "1"), want);

    // Failing the record's first 4 bytes makes the CM_LOCAL read itself fail. The whole output is
    // one line, with no trailing newline and no 0x before the address.
    host.memory.failReads(at(), 4);
    EXPECT_EQ(run("cm_localstate", "1"), printfText("Error in reading CM_LOCAL at %llx", ull(at())));
}

TEST_F(LocalState, DatabaseFruNumbersAtTheirField)
{
    // +8 is entry [2] of 4-byte entries. Unlike a failed limit, this failure ends the output after
    // entries 0 and 1 and the failure line.
    const std::uint64_t third = at() + offsetOf("CM_LOCAL", "db_fru_numbers") + 8;
    host.memory.failReads(third, 4);
    EXPECT_EQ(run("cm_localstate", "1"),
              shortForm() + verbosePart() + dbFrus(2) +
                  printfText("Read CM_LOCAL.db_fru_numbers @ 0x%llx failed.\n", ull(third)));
}

}  // namespace
