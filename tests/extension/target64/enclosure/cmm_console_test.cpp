// !cmm and !cmm_find_addr end to end: a target image with the driver module and the separate CMM
// module, read by the console host in the local role through the 64-bit-target library.
#include "cmm_records64.h"
#include "environ_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cmmtest;

TEST(CmmConsole, SummaryAndAddressSearchThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    // The CMM module first: the records below are typed by its bare names.
    testkit::TypedTarget target({{CMM_DIR "/x64/cmm.sys", kCmmBase},
                                 {VERIDADOR_DIR "/x64/veridador.sys", environtest::kVeridadorBase}},
                                memory);
    CmmRecords records{target};
    records.common(kCommon2, 1, 16, 8);
    records.segment(kCommon2, 0, 0x50000000, 0x10000);
    records.pool(kPool2, kCommon2, 1, false, {kClient2});
    records.client(kClient2, "beta", kPool2, 2, 5);
    records.desc(kDesc3, 0x50000000, 4, kClient2, kPool2);
    records.inuse(kCommon2, {kDesc3});
    records.pools({kPool2});
    std::string error;
    const std::string image = dir.file("target.img");
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 +
                                                        "\n"
                                                        "!cmm\n"
                                                        "!cmm_find_addr 0x50000010\n"
                                                        "q\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want =
        "> " "        Pool ID      Type      Term       User/Sys     Total Size           Free\n"
        "        -------      ----      ----       --------     ----------           ----\n"
        "0xfffff80000502000   CONTROL     SHORT         SYSTEM          65536          32768\n"
        "\n"
        " Client ID           Memory Alloc'd      (Normal/Small)    Client Name\n"
        " ---------           --------------      --------------    -----------\n"
        "0xfffff80000504000                8197            (8192/5)    beta\n"
        "\n-----------------------------------------------------------------------------\n\n"
        "> \nSearching....\nClient Name:beta\n"
        "Memory Descriptor: 0xFFFFF80000505200\n"
        "Virtual Address:   0xFFFFFA8050000000\n"
        "Allocation Size:   16384\n"
        "Client ID:         0xFFFFF80000504000\n"
        "Pool ID:           0xFFFFF80000502000\n"
        "> ";
    EXPECT_NE(r.out.find(want), std::string::npos) << "want:\n" << want << "\ngot:\n" << r.out << r.err;
}

}  // namespace
