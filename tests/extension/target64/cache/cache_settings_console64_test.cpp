// !ca_setcache end to end: the fixture module's globals written into a target image and read by the
// console host in the local role through the 64-bit-target library, the ADM_DATA pointer found by
// its lower-case module name.
#include "cache64_target.h"

#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cache64test;

// Writes SP B's globals into sparse memory, saves them as an image and runs the console on it:
// peer state 1 with peer read word 8 shows DISABLED, system_config 3 gives both columns, and a
// null read table prints NULL.
TEST(CacheSettingsConsole64, SettingsOfSpBWithThePeerConfigured)
{
    hosttest::TempDir dir;
    testkit::SparseMemory memory;
    // The fixture module is placed at kBase so target.symbol() turns module globals into addresses
    // in this memory.
    testkit::TypedTarget target({{FIXTURE_DIR "/x64/veridador.sys", kBase}}, memory);
    // These lambdas shadow nothing from a fixture; they write straight into the sparse memory that
    // writeImage saves.
    auto global64 = [&](const char* name, std::uint64_t value) { memory.put64(target.symbol(name), value); };
    auto global32 = [&](const char* name, std::uint32_t value) { memory.put32(target.symbol(name), value); };
    global32("VERIDADOR!SimOddFlag", 1);
    global32("VERIDADOR!ca_mirrored_cache", 1);
    global32("VERIDADOR!ca_cache_state", 3);
    global32("VERIDADOR!ca_read_cache_state", 3);
    global32("VERIDADOR!ca_peer_read_cache_state", 8);
    global32("VERIDADOR!SpsTestingInfo", 0);
    global64("VERIDADOR!adm_data_ptr", kAdmData);
    global64("VERIDADOR!ca_read_cache_table", 0);
    target.record("CM_LOCAL", target.symbol("VERIDADOR!cm_local")).set("peer_state", 1);
    // Page size 16 is expected as 8 KB and write size 1024 in both columns; the read sizes 300 and
    // 400 fill SP-A and SP-B.
    target.record("ADM_DATA", kAdmData)
        .set("sys_config.write_cache_size", 1024)
        .set("sys_config.SPA_read_cache_size", 300)
        .set("sys_config.SPB_read_cache_size", 400)
        .set("sys_config.cache_page_size", 16)
        .set("sys_config.high_watermark", 80)
        .set("sys_config.low_watermark", 60)
        .set("sys_config.system_config", 3);
    std::string error;
    const std::string image = dir.file("target.img");
    // The image must exist before the console starts; error carries the reason for a failed write.
    ASSERT_TRUE(target.writeImage(image, &error)) << error;

    // The script loads the 64-bit-target library, runs the command and quits with q; status 0
    // means the whole script ran.
    hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                    std::string("!load ") + BRENDL_T64 + "\n!ca_setcache\nq\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string want = "SP B\nWrite Cache type and state:   MIRRORED\t ENABLED\n"
                             "Local, Peer read cache state: ENABLED \t DISABLED\n"
                             "Cache Page Size: \t\t\t  8 KB\nHigh, Low watermark levels:   80 %\t\t 60 %\n"
                             "HA Cache Vault and state:     ENABLED\nWrite Cache Availability:     DISABLED\n"
                             "CHRB Enabler:                 NOT INSTALLED\nSPS testing is: \t\t\t  DISABLED"
                             "\nReading in values, this may take a minute.\nca_read_cache_table=NULL\n\n"
                             "\t\t         \t\t\t  SP-A \t\t  SP-B\n"
                             "Write cache size: \t\t\t 1024 MB \t 1024 MB\nRead cache size: \t\t\t 300 MB \t 400 MB\n";
    // A search rather than equality because the console's output wraps the command's text with its
    // own.
    EXPECT_NE(r.out.find(want), std::string::npos) << r.out;
}

}  // namespace
