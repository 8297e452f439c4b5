// !cmrequest, !cmdbaction and !cmdbte over a module holding CM_REQUEST: a request printed whole
// with its request block, special identifiers and marker bits, the state names of this driver,
// the database operation read by its field paths, and the reads that end each view.
#include "cm_requests_target.h"
#include "cmdb/cmdb_names.h"
#include "printf_text.h"

#include <string>

namespace {

// Records are placed 0x100, 0x400 and 0x600 past kRecords. kUnreadable is 0x80000 past them, where
// nothing is mapped; the cases spell it as 0xfffff80020080000.
constexpr std::uint64_t kRequest = kRecords + 0x100;
constexpr std::uint64_t kBlock = kRecords + 0x400;
constexpr std::uint64_t kAction = kRecords + 0x600;
constexpr std::uint64_t kUnreadable = kRecords + 0x80000;

class Request : public CmRequests {
protected:
    // Fills every field the request printer shows, with its request block at kBlock. head() and
    // block() hold the text these values print.
    void SetUp() override
    {
        CmRequests::SetUp();
        request(kRequest).set("prev", 0xFFFFF80020000800ull).set("next", 0xFFFFF80020000900ull).set("op", 0x12)
            .set("state", 0x1901).set("flags", 0x400021).set("group", 7).set("lun", 33).set("fru", 5)
            .set("error_code", 0x8001).set("cm_queue_id", 0xFFFFF800200000A0ull).set("chain_cm_element", 0)
            .set("cm_lcc_request", 0x1234).set("sub_request_count", 2).set("sub_request_complete", 1)
            .set("failure_count", 3).set("total_transfer_count", 512).set("status_data[0]", 1)
            .set("status_data[1]", 2).set("status_data[2]", 0xFFFFF80000001234ull).set("status_data[3]", 0)
            .set("creation_timestamp", 12345).set("xaction.request_blk_ptr", kBlock);
        // Opcode 129 prints as 0x81 (HI_BIND). Flags 0x09 print two named bits. Flags1 0x02 prints
        // as an unknown flag1.
        target->record("REQUEST_BLOCK", kBlock).set("request_entry.opcode", 129).set("flags", 0x09).set("flags1", 0x02);
    }
    testkit::RecordBuilder request(std::uint64_t at) { return target->record("CM_REQUEST", at); }

    // The lines of the request above, from its heading to the end of its request block.
    static std::string head(const char* state = "0x1901 (RELEASE)")
    {
        return std::string("CM REQUEST 0xFFFFF80020000100:   prev 0xFFFFF80020000800; next 0xFFFFF80020000900\n"
                           "    Operation:  0x12\n"
                           "    State:             ") + state + "\n"
               "    Flags:             0x00400021\n"
               "        CM_ORIGINATING_SP\n"
               "        CM_SHUTDOWN_REQUEST\n"
               "        CM_DONT_SEND_STATUS_FLG\n"
               "    Raid Group:        7\n"
               "    LUN:               33\n"
               "    FRU:               5\n"
               "    Error Code:        0x8001\n"
               "    CM Queue ID:       0xFFFFF800200000A0\n"
               "    Chain CM Request:  0x0\n"
               "    LCC Request:       0x1234\n"
               "    Sub Request Count: 2\n"
               "    Sub Complete:      1\n"
               "    Failure Count:     3\n"
               "    Total Transfer:    512\n"
               "    Status Data:       1 2 fffff80000001234 0\n"
               "    Creation Timestamp:    1234.5\n"
               "    PIO Transaction:\n"
               "        Request Block: 0xfffff80020000400\n";
    }
    // The block's lines end with an empty line, which is printed only when there is a request
    // block.
    static std::string block()
    {
        return "            Opcode:    0x81 (HI_BIND)\n"
               "            Flags:     0x09\n"
               "                CM_OP_STATUS_SENT\n"
               "                USER_ABORT_BIND\n"
               "            Flags1:    0x02\n"
               "                Unknown CM REQUEST PIO Request Block flag1\n"
               "\n";
    }
};

TEST_F(Request, PrintsTheRequestWithItsRequestBlock)
{
    EXPECT_EQ(run("cmrequest", "0xfffff80020000100"), head() + block());
}

struct ValueCase {
    const char* args;
    std::string text;
};

// With no argument, the read happens at 0. c5000012 and 0xfffff800c5000012 both print CM_FORMAT_ID
// with the low 32 bits. CM_MD_DEAD_ID keeps all 64 bits. The two "?whom" cases print the low word
// with its low 24 bits cleared (cf000001 gives 0xcf000000), then the full value. The read-failure
// messages carry no newline.
TEST_F(Request, SpecialIdentifiersAndMissingRecords)
{
    const ValueCase cases[] = {
        {"", "Error in reading CM_REQUEST at 0"},
        {"c5000012", "CM_FORMAT_ID c5000012\n"},
        {"0xfffff800c5000012", "CM_FORMAT_ID c5000012\n"},
        {"0xfffff800c6000000", "?whom 0xc6000000 0xfffff800c6000000\n"},
        {"0xfffff800ce000010", "CM_MD_DEAD_ID fffff800ce000010\n"},
        {"0xfffff800cf000001", "?whom 0xcf000000 0xfffff800cf000001\n"},
        {"0xfffff80020080000", "Error in reading CM_REQUEST at fffff80020080000"},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(run("cmrequest", c.args), c.text) << c.args;
}

TEST_F(Request, MarkerBitsAreNamedThenClearedBeforeTheRecordIsRead)
{
    // Bit 0 names CM_PIDGEON_HOLE_ID and bit 1 adds CM_ERASE_DATABASE_ID. With those bits cleared,
    // the record read is the one at ...100.
    EXPECT_EQ(run("cmrequest", "0xfffff80020000101"), "CM_PIDGEON_HOLE_ID 20000101\n" + head() + block());
    EXPECT_EQ(run("cmrequest", "0xfffff80020000103"),
              "CM_PIDGEON_HOLE_ID 20000103\nCM_ERASE_DATABASE_ID 20000103\n" + head() + block());
}

TEST_F(Request, NoRequestBlockEndsWithItsLineAndNoEmptyLine)
{
    // A zero request block pointer. The 18 characters replaced are "0xfffff80020000400", and no
    // block lines or empty line follow.
    request(kRequest).set("xaction.request_blk_ptr", 0);
    const std::string text = run("cmrequest", "0xfffff80020000100");
    std::string expected = head();
    expected.replace(expected.find("0xfffff80020000400"), 18, "0x0");
    EXPECT_EQ(text, expected);
}

TEST_F(Request, StatesOfThisDriver)
{
    const struct {
        std::uint32_t state;
        const char* text;
    } cases[] = {
        {0x2304, "0x2304 (DB_PROCESS_DB_FRU_INIT)"},
        {0x1900, "0x1900 (RELEASE)"},
        {0x0709, "0x709 (CHANGE_SYSTEM_CACHE_3_A)"},
        {0x201A, "0x201a (FRU_POWERUP_WAIT_FOR_PD_INIT)"},
        {0x112A, "0x112a (Unknown CM REQUEST state)"},
        {0x2E09, "0x2e09 (BACKGROUND ZERO END)"},
        {0x2E01, "0x2e01 (BACKGROUND ZERO IDLE)"},
        {0x0000, "0x0 (Unknown CM REQUEST state)"},
    };
    // Each pass rewrites only the state of the same request, so the other lines stay those of
    // head().
    for (const auto& c : cases) {
        request(kRequest).set("state", c.state);
        EXPECT_EQ(run("cmrequest", "0xfffff80020000100"), head(c.text) + block()) << c.state;
    }
    unsigned named = 0;
    // Counts the codes 0 to 0xFFFF that the state table names. Adding or removing a state name
    // changes the 321.
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code)
        named += std::string(brendl::cm_request_state_name(code)) != "Unknown CM REQUEST state";
    EXPECT_EQ(named, 321u) << "the 64-bit-target driver's state codes";
}

TEST_F(Request, AFailedReadEndsThePrintoutAfterWhatWasPrinted)
{
    // Making the 8 bytes at request_entry unreadable fails the opcode read. The head is already
    // printed, and the error replaces the block lines.
    host.memory.failReads(kBlock + offsetOf("REQUEST_BLOCK", "request_entry"), 8);
    EXPECT_EQ(run("cmrequest", "0xfffff80020000100"),
              head() + printfText("Err reading HALVO_REQUEST field:opcode at %llx\n",
                                  ull(kBlock + offsetOf("REQUEST_BLOCK", "request_entry"))));
}

TEST_F(Request, DatabaseAction)
{
    target->record("DB_ACTION", kAction).set("param1", kRequest).set("buf_ptr", 0xFFFFF80000ABC000ull);
    // param1 and buf_ptr are printed in uppercase hex, under a heading that repeats the argument
    // as given.
    EXPECT_EQ(run("cmdbaction", "0xfffff80020000600"),
              "DB Action: 0xfffff80020000600\n"
              "    Param1 (CM Request):      0xFFFFF80020000100\n"
              "    Buf_Ptr:          0xFFFFF80000ABC000\n"
              "\n");
    // The heading comes before the first read, so it is printed even when param1 cannot be read.
    EXPECT_EQ(run("cmdbaction", "0xfffff80020080000"),
              "DB Action: 0xfffff80020080000\nErr reading DB_ACTION field:param1 at fffff80020080000\n");
}

class DbOperation : public Request {
protected:
    // Writes the state and the database operation fields inside the union u, which !cmdbte reads
    // by field path.
    void operation(std::uint64_t at, std::uint32_t state)
    {
        request(at).set("state", state).set("u.db_op.command", 2).set("u.db_op.type", 0x200002)
            .set("u.db_op.index", 0x11).set("u.db_op.size", 0x200).set("u.db_op.data", 0xFFFFF800DEADBEEFull);
    }
    static std::string lines(std::uint64_t at, const char* state)
    {
        // The heading truncates the address to its low 32 bits: kRequest prints as 0x20000100.
        return printfText("DB Operation: 0x%x\n", static_cast<unsigned>(at)) +
               "    Index:                    0x11\n"
               "    State:                    " + state + "\n"
               "    Type:                     0x200002 (DD_MS_FRU_TYPE)\n"
               "    Command:                  0x2 (DB_WRITE)\n"
               "    Data: 0xdeadbeef\n"
               "\n";
    }
};

// !cmdbte uses a shorter state table. 0x2304 and 0x1901, which !cmrequest names, come out here as
// "Unknown state".
TEST_F(DbOperation, OperationByFieldPathsAndTheShortStateTable)
{
    const struct {
        std::uint32_t state;
        const char* text;
    } cases[] = {
        {0x2302, "0x2302 (DB_PROCESS_WRITE)"},
        {0x2304, "0x2304 (Unknown state)"},
        {0x1901, "0x1901 (Unknown state)"},
    };
    for (const auto& c : cases) {
        operation(kRequest, c.state);
        EXPECT_EQ(run("cmdbte", "0xfffff80020000100"), lines(kRequest, c.text)) << c.state;
    }
}

TEST_F(DbOperation, EmptyArgumentTakesTheCurrentPageOperationItself)
{
    // With no argument, or only blanks, !cmdbte takes the address of curr_page_op itself as the
    // request.
    const std::uint64_t current = symbol("VERIDADOR!curr_page_op");
    operation(current, 0x2300);
    EXPECT_EQ(run("cmdbte"), lines(current, "0x2300 (DB_PROCESS_ENABLE)"));
    EXPECT_EQ(run("cmdbte", "  "), lines(current, "0x2300 (DB_PROCESS_ENABLE)"));
}

TEST_F(DbOperation, AFailedReadOfTheUnionPrintsNoOperationLines)
{
    operation(kRequest, 0x2301);
    const std::uint64_t u = kRequest + offsetOf("CM_REQUEST", "u");
    // The 8 bytes at offset 40 of u are unreadable, so the union read fails as a whole and no
    // operation line is printed.
    host.memory.failReads(u + 40, 8);
    EXPECT_EQ(run("cmdbte", "0xfffff80020000100"), printfText("Read CM_REQUEST u @ 0x%llx failed.\n", ull(u)));
    // At an unmapped request, the state read fails first, with its own message.
    EXPECT_EQ(run("cmdbte", "0xfffff80020080000"),
              "Err reading CM_REQUEST field:state at fffff80020080000\n");
}

}  // namespace
