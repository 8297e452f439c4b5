// !ed_event_q of the 64-bit-target flavour: the event queue's rows with device-name cells and
// message-type names, read by type and field name from the fixture module's layouts.
#include "pools_msgs64_target.h"

#include "framework/walk.h"
#include "target64/drvobj_trace/pools_msgs64.h"

#include <gmock/gmock.h>

namespace {

using namespace pools64;

// Used as a receiver index, it must produce an empty cell without any table lookup.
constexpr std::uint32_t kNoDevice = 40000;  // past the device table's 34004 entries

class EdEventQueue64 : public PoolsMsgs64 {
protected:
    // Wrappers come from page 40 on and devices from page 70 on, the device page numbered by table
    // index.
    static std::uint64_t wrapper(std::uint32_t i) { return page(40 + i); }
    static std::uint64_t device(std::uint32_t i) { return page(70 + i); }
    std::uint64_t queue() const { return symbol("VERIDADOR!ED_event_q"); }

    // Device index at table entry index, named name.
    void placeDevice(std::uint32_t index, const std::string& name)
    {
        // The table slot for index is at table + 8 * index, and it points at that device's page.
        host.memory.put64(symbol("VERIDADOR!global_device_table") + 8ULL * index, device(index));
        rec("DEVICE", device(index)).bytes("name", std::vector<std::uint8_t>(name.begin(), name.end()));
    }
    struct Row {
        std::uint32_t sender, type, receiver;
    };
    // The rows chained from the queue, the last linking to end; request id 0xA000 + i.
    void placeQueue(std::uint32_t count, const std::vector<Row>& rows, std::uint64_t end = 0)
    {
        // count is set independently of the chain, so tests can claim more rows than are linked.
        // The head is end when there are no rows.
        global("VERIDADOR!ED_event_q", "ED_EVENT_QUEUE").set("count", count).set("head", rows.empty() ? end : wrapper(0));
        // The receiver goes in m_tag.words[0]. Each wrapper links to the next, and the last links
        // to end.
        for (std::uint32_t i = 0; i < rows.size(); ++i)
            rec("INTERNAL_MSG", wrapper(i))
                .set("message.sender", rows[i].sender)
                .set("message.msg_type", rows[i].type)
                .set("message.request_id", 0xFFFFF8000000A000ULL + i)
                .set("message.m_tag.words[0]", rows[i].receiver)
                .set("next", i + 1 < rows.size() ? wrapper(i + 1) : end);
    }
    // These two lines print first for any queue, even an empty one.
    std::string opening(std::uint32_t count, std::uint64_t head) const
    {
        return printfText("Ed event queue is at: 0x%llx\n", ull(queue())) +
               printfText("ed_event_queue count: 0x%x head: 0x%llx ptr:0x%llx\n", count, ull(head), ull(queue()));
    }
    static std::string heading()
    {
        return "\nnum |       sender      |     request id     |                    type                    |      receiver     |\n"
               "----|-------------------|--------------------|--------------------------------------------|-------------------|\n";
    }
    // %15s sets a minimum width, so the 32-character name prints whole inside the brackets.
    static std::string cell(const std::string& name) { return printfText("[%15s]", name.c_str()); }
    // Row n of wrapper (n - 1 unless given).
    static std::string row(int n, const std::string& sender, const std::string& type, const std::string& receiver,
                           int wrapperIndex = -1)
    {
        // When no wrapper index is given, row n uses request 0xFFFFF8000000A000 + n - 1.
        const std::uint64_t request = 0xFFFFF8000000A000ULL + (wrapperIndex < 0 ? n - 1 : wrapperIndex);
        return printfText(" %2d | ", n) + cell(sender) + printfText(" | 0x%llx |", ull(request)) +
               printfText("%43s", type.c_str()) + " | " + cell(receiver) + " | \n";
    }
};

// With count 0, no heading is printed and no closing newline follows.
TEST_F(EdEventQueue64, EmptyQueuePrintsItsTwoLines)
{
    placeQueue(0, {});
    EXPECT_EQ(testkit::run("ed_event_q"), opening(0, 0));
}

TEST_F(EdEventQueue64, RowsWithTypeNamesAndDeviceCells)
{
    // Sender 1 gets the name "CM". Type 9 has no name and shows "Unknown 0x9", and type 117 shows
    // "Unknown 0x75". Sender 0xFFFF, receiver 40000, device 4 whose name fails, and index 5 with
    // no table entry all give empty cells.
    placeDevice(1, "CM");
    placeDevice(2, "disk_handler_twenty");
    placeDevice(3, std::string(32, 'x'));
    placeDevice(4, "unreadable");
    host.memory.failReads(rec("DEVICE", device(4)).at("name"), 1);
    placeQueue(4, {{1, 111, 2}, {2, 9, kNoDevice}, {0xFFFF, 117, 3}, {4, 66, 5}});
    EXPECT_EQ(testkit::run("ed_event_q"),
              opening(4, wrapper(0)) + heading() +
                  row(1, "CM", "MSG_CM_SYSIO_CLIENT2_PROCESS_REMAINING_FRUS", "disk_handler_twenty") +
                  row(2, "disk_handler_twenty", "Unknown 0x9", "") + row(3, "", "Unknown 0x75", std::string(32, 'x')) +
                  row(4, "", "MSG_VD_REQ", "") + "\n");
    // Indexes past the table are not looked up.
    const std::uint64_t table = symbol("VERIDADOR!global_device_table");
    // No read may land in the slots from 34004 up to 70000. This covers 40000 and 0xFFFF (65535).
    for (const testkit::MemoryRead& r : host.reads)
        EXPECT_FALSE(r.address >= table + 8ULL * 34004 && r.address < table + 8ULL * 70000) << std::hex << r.address;
}

TEST_F(EdEventQueue64, TypeNamesOfTheQueue)
{
    // The table is indexed by type value, with nullptr where no name is expected.
    const char* const names[117] = {
        nullptr,
        "MSG_MD_REQ", "MSG_MD_ACK", "MSG_UD_COMMAND", "MSG_UD_STATUS", "MSG_HI_ERRSTAT", "MSG_HI_ACK", "MSG_RB_REQ",
        "MSG_RB_ACK", nullptr, "MSG_VP_REQ", "MSG_VP_ACK", "MSG_CM_PU_REQ", "MSG_UNSOLICITED", "MSG_ZP_ACK",
        "MSG_PEER_REQ", "MSG_PEER_ACK", "MSG_ZP_REQ", "MSG_RB_CHECKPOINT", "MSG_CMI_REQ", "MSG_CMI_ACK",
        "MSG_GENERIC_UNSOLICITED", "MSG_CHKPT_VERIFY_REQ", "MSG_CHKPT_VERIFY_ACK", "MSG_FM_UNSOLICITED",
        "MSG_INITIATE_SNIFF", "MSG_AEP_MSG/MSG_SM_MSG", "MSG_PIO_ACK", "MSG_SFE_ACK", "MSG_FM_SHUTDOWN",
        "MSG_SHADOW_ACK", "MSG_BEM_REQ", "MSG_BM_RESOURCE_ACK", nullptr, "MSG_ZOV_SPS_MSG", "MSG_SYSX_EVENT",
        "MSG_ZOV_SAFE_MSG", "MSG_CMI_CMD", "MSG_CMI_CMD_STATUS", "MSG_CMI_EVENT_MSG", "MSG_CMI_EVENT_STATUS",
        "MSG_CM_SFE_MSG", nullptr, "MSG_AEP_SFE_MSG", "MSG_AEP_ACK", "MSG_SFE_UNSOL", "MSG_ZOV_UNSOL", nullptr,
        "MSG_SFE_SJ_MSG", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        "MSG_ZOV_CM_CONFIG", "MSG_CTLCMD_CONTROL", "MSG_GM_RESPONSE_MSG", "MSG_WAKEUP_MSG", "MSG_ULOG_MSG",
        "MSG_VP_CHECKPOINT", "MSG_DCA_REQ", "MSG_VD_REQ", "MSG_VD_ACK", "MSG_VD_READY", "MSG_VD_MSG",
        "MSG_CLD_CM_MSG", "MSG_CA_UNSOL", "MSG_CA_ACK", "MSG_CA_MSG", "MSG_CM_CA_MSG", "MSG_LG_REQ", "MSG_LG_ACK",
        "MSG_CHECKPOINT", "MSG_CLK_MSG", "MSG_NVCA_CA_MSG", nullptr, nullptr, nullptr, nullptr, nullptr,
        "MSG_HW_SBERR_UNSOL", nullptr, "MSG_AM_CMD", "MSG_VID_TRANSFER", "MSG_ODBS_PROCESS_REQ",
        "MSG_ODBS_COMPLETE_REQ", "MSG_DD_MS_UNSOL", "MSG_DD_MS_MSG", "MSG_DD_MS_DISK_INIT_YES",
        "MSG_DD_MS_DISK_INIT_REQ", "MSG_DD_MS_INIT_REQ", "MSG_DD_MS_INIT_YES", "MSG_DD_MS_INIT_NO",
        "MSG_CM_INTERNAL_STATUS", "MSG_INSTALL_MSG", "MSG_ZOV_CMI_MSG", "MSG_DD_MS_LAYOUT_COMMITTED",
        "MSG_DD_MS_REINIT_LOCAL_DB", "MSG_CM_RESET_QUEUE_DEPTH", "MSG_REMAP_REQ", "MSG_CM_POWER_OFF",
        "MSG_CM_RESET_BUTTON_CLEAR", "MSG_DH_MS_UNSOL", "MSG_BE_SPEED_CHANGE", "MSG_CM_REBOOT_PEER",
        "MSG_CM_LCC_MODE_CMD_RESP", "MSG_CM_SYSIO_CLIENT2_PROCESS_REMAINING_FRUS", "MSG_RLT_REQ", "MSG_RLT_ACK",
        "MSG_BD_CM_MSG", "MSG_CM_LCC_ACTION_REQ", "MSG_BE_DISCOVERY",
    };
    int named = 0;
    // Counting the named slots checks that exactly 96 of the 117 carry names.
    for (std::uint32_t type = 0; type < 117; ++type) {
        SCOPED_TRACE(type);
        const char* name = brendl::t64::ed_msg_type_name(type);
        if (names[type]) {
            ++named;
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name, names[type]);
        } else {
            EXPECT_EQ(name, nullptr);
        }
    }
    EXPECT_EQ(named, 96);
    // 0x10042 has low 16 bits 0x42 = 66, which is MSG_VD_REQ, yet it yields nullptr, so the whole
    // value is used.
    for (std::uint32_t type : {117u, 0xFFFFu, 0x10042u})
        EXPECT_EQ(brendl::t64::ed_msg_type_name(type), nullptr) << type;
}

TEST_F(EdEventQueue64, WalkEndsAtANullLinkTheBudgetOrABreak)
{
    // With count 5 and two rows, the third wrapper address is 0. The read error names the message
    // offset inside INTERNAL_MSG as read at address 0.
    placeDevice(1, "dev");
    // A count beyond the chain: the null link is read as the next row's wrapper, whose first read
    // by name ends the command without the closing line.
    placeQueue(5, {{1, 60, 1}, {1, 62, 1}});
    const std::string first = row(1, "dev", "MSG_CTLCMD_CONTROL", "dev");
    const std::string second = row(2, "dev", "MSG_WAKEUP_MSG", "dev");
    const std::uint64_t messageAtZero = rec("INTERNAL_MSG", wrapper(0)).place("message").offset;
    EXPECT_EQ(testkit::run("ed_event_q"), opening(5, wrapper(0)) + heading() + first + second +
                                              printfText("Err reading MESSAGE field:sender at %llx\n", ull(messageAtZero)));
    // A chain that loops back stops where it comes back, or at the walk budget, whatever the count.
    placeQueue(0xFFFFFFFF, {{1, 60, 1}, {1, 62, 1}}, wrapper(0));
    EXPECT_EQ(testkit::run("ed_event_q"), opening(0xFFFFFFFF, wrapper(0)) + heading() + first + second + printfText("List walk stopped: 0x%llx was already visited.\n", ull(wrapper(0))) + "\n");
    // With budget 1, only the first row prints, then the stop line, and no closing newline.
    brendl::walkStepLimit = 1;
    EXPECT_EQ(testkit::run("ed_event_q"),
              opening(0xFFFFFFFF, wrapper(0)) + heading() + first + "List walk stopped after 1 elements.\n");
    // The budget is raised so that only the break can end this run. The break leaves the first row
    // with no stop line.
    brendl::walkStepLimit = 100000;
    host.breakAfterPolls(1);
    EXPECT_EQ(testkit::run("ed_event_q"), opening(0xFFFFFFFF, wrapper(0)) + heading() + first);
}

TEST_F(EdEventQueue64, FailedFieldEndsTheCommand)
{
    placeDevice(1, "dev");
    placeQueue(2, {{1, 60, 1}, {1, 62, 1}});
    // Failing msg_type in wrapper 1 ends the command. The error names wrapper 1's message base,
    // not the field address.
    host.memory.failReads(rec("INTERNAL_MSG", wrapper(1)).at("message.msg_type"), 2);
    EXPECT_EQ(testkit::run("ed_event_q"),
              opening(2, wrapper(0)) + heading() + row(1, "dev", "MSG_CTLCMD_CONTROL", "dev") +
                  printfText("Err reading MESSAGE field:msg_type at %llx\n",
                             ull(rec("INTERNAL_MSG", wrapper(1)).at("message"))));
    // An unreadable count stops the command right after the first opening line.
    host.memory.failReads(rec("ED_EVENT_QUEUE", queue()).at("count"), 4);
    EXPECT_EQ(testkit::run("ed_event_q"), printfText("Ed event queue is at: 0x%llx\n", ull(queue())) +
                                              printfText("Err reading ED_EVENT_QUEUE field:count at %llx\n", ull(queue())));
}

}  // namespace
