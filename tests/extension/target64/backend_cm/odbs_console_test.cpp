// !odbsactiveset -1 end to end: the active set of the on-disk database module written into a target
// image and walked by the console host in the local role through the 64-bit-target library.
#include "odbs_target.h"

#include "support.h"

#include <string>

namespace {

using namespace odbstest;

using OdbsConsole = OdbsTarget;

// Writes the OdbsTarget fixture into an image. The console loads the 64-bit-target library, runs
// !odbsactiveset -1 and quits.
TEST_F(OdbsConsole, ActiveSetThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target->writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!odbsactiveset -1\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Locates the first entry's opening lines. Every later search starts from this position, so
    // those lines have to follow it.
    const std::size_t head = r.out.find("Address: 0xFFFFF80050000000\n\n IoReq: 1\nSetNode:0x1001\n"
                                        "\t Id                : 11\n"
                                        "\t op                : IOREQ_USER_READ_OP\n"
                                        "\t flags             : 0x00001001\n"
                                        "        IO_REQ_SINGLE_DISK_OP_FLAG\n"
                                        "        COMMON_REQ_HANDLE_BUSY_FLAG\n");
    ASSERT_NE(head, std::string::npos) << r.out << r.err;
    // Parts of IoReq 1's DDE and IORB, then the opening lines of entries 2 and 4.
    for (const char* line : {"\t addr              : INVALID_FRU\n",
                             "         Start Address     : 0x3000\n         No. Of Disks      : 2\n",
                             "\t request_id        : 0xFFFFF800AAAA0000\n",
                             "\n IoReq: 2\nSetNode:0x1002\n\t Id                : 12\n",
                             "\n IoReq: 4\nSetNode:0x1004\n\t Id                : 14\n"})
        EXPECT_NE(r.out.find(line, head), std::string::npos) << line << "\n" << r.out;
    // The set holds four entries, so no fifth may appear anywhere in the output.
    EXPECT_EQ(r.out.find("\n IoReq: 5\n"), std::string::npos) << r.out;
}

}  // namespace
