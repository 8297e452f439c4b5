// !bd_bddb 5 end to end: a unit's BIND_DRIVER_DB written into a target image with the bind
// driver's global block and read by the console host in the local role through the 64-bit-target
// library.
#include "sparse_memory.h"
#include "support.h"
#include "typed_target.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The module's load base, so the symbols of veridador.sys resolve to addresses under
// 0xFFFFF80001000000.
constexpr std::uint64_t kBase = 0xFFFFF80001000000ull;
// Unit 5's BIND_DRIVER_DB; the expected header prints this address in lowercase hexadecimal
// without padding.
constexpr std::uint64_t kBddb = 0xFFFFF80020050000ull;
const std::string kVeridador = FIXTURE_DIR "/x64/veridador.sys";

TEST(BindConsole, UnitDatabaseThroughTheConsoleHost)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    testkit::TypedTarget target({{kVeridador, kBase}}, memory);
    // bind_driver_gb_ptr is pointed at the global block, as the clean target's setup does, before
    // the block's open_bddb_ptr[5] is aimed at kBddb.
    memory.put64(target.symbol("VERIDADOR!bind_driver_gb_ptr"), target.symbol("VERIDADOR!bind_driver_gb"));
    target.global("VERIDADOR!bind_driver_gb", "BIND_DRIVER_GB").set("open_bddb_ptr[5]", kBddb);
    // Flags 0x6 is expected to print as two names, background zeroing and zeroing on demand; every
    // other field is printed back in hexadecimal.
    target.record("BIND_DRIVER_DB", kBddb).set("unit", 5).set("group", 2).set("flags", 0x6).set("chunk_size", 0x800)
        .set("total_chunks", 0x40).set("uninit_chunks", 0x3).set("zero_map_lba", 0x2000).set("zero_map_chunk_index", 7)
        .set("zero_map_table_size", 1).set("user_data_lba", 0x2100).set("user_data_chunk", 1)
        .set("zero_checkpoint", 0x4000).set("zero_checkpoint_chunk_index", 2);
    std::string error;
    const std::string image = dir.file("target.img");
    // The image carries the mapped module and the written records; on failure the error text is
    // printed with the assertion.
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // The console script loads the 64-bit-target library, runs the command for unit 5 and quits.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!bd_bddb 5\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The block is searched as a substring, so whatever else the console prints around it does not
    // matter.
    EXPECT_NE(r.out.find("BIND DRIVER DB 0xfffff80020050000 unit: 0x5 group: 0x2\n"
                         "    chunksize:0x800 chunks:0x40 uninit chunks:0x3\n"
                         "    flags:0x6\n"
                         "          BD_DB_FLAG_BACKGROUND_ZEROING\n"
                         "          BD_DB_FLAG_ZEROING_ON_DEMAND\n"
                         "    zero map: lba:0x2000, chunk:0x7, size:0x1\n"
                         "    user data: lba:0x2100, chunk:0x1\n"
                         "    zero chkpt: lba:0x4000, chunk:0x2\n"),
              std::string::npos)
        << r.out << r.err;
}

}  // namespace
