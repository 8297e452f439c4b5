// Typed reads that fail under the console host: 64-bit-target commands over target images whose
// symbol files lack the type, the member or a part of the member path that the command reads, or
// whose record cannot be read, print their own failure texts where the command needs what they
// lack; a bit field reads as its own bits.
#include "typed_target.h"

#include "printf_text.h"
#include "support.h"

#include "jtrace/image_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr std::uint64_t kHeap = 0xFFFFF80000700000ull;
constexpr std::uint64_t kIrp = kHeap;
constexpr std::uint64_t kStack = kHeap + 0x1000;
constexpr std::uint64_t kNowhere = 0xFFFFF800AA000000ull;  // no region of the image holds it
// Where the fixture's VERIDADOR!adm_data_ptr and VERIDADOR!ca_read_cache_table point.
constexpr std::uint64_t kAdmData = kHeap + 0x10000;
constexpr std::uint64_t kReadCacheTable = kHeap + 0x20000;

using testkit::printfText;
unsigned long long ull(std::uint64_t v) { return v; }

std::string head(std::uint64_t irp, std::uint64_t stack)
{
    return printfText("IRP: 0x%llx\nioStackPtr: 0x%llx\n", ull(irp), ull(stack));
}

// A read of bytes that no region of the image holds.
std::string deviceRefused()
{
    return std::string("Trelvo -- error from request to jtrace.sys\n") + std::strerror(EFAULT) + "\n";
}

struct Row {
    const char* what;
    const char* module;  // the fixture build under FIXTURE_DIR
    // Places the records; extra regions go into the image builder. Returns the command line.
    std::function<std::string(testkit::TypedTarget&, jtrace::ImageBuilder&)> place;
    std::function<std::string(const testkit::TypedTarget&)> want;
};

std::string firp(testkit::TypedTarget& target, std::uint64_t stack)
{
    target.record("_IRP", kIrp).set("Tail.Overlay.CurrentStackLocation", stack);
    return printfText("!firp %llx\n", ull(kIrp));
}

TEST(TypedReadFailures, EachCommandPrintsTheFailureOfWhatItCouldNotRead)
{
    const Row rows[] = {
        {"unknown type", "no_stack",
         [](testkit::TypedTarget& t, jtrace::ImageBuilder& extra) {
             // Readable bytes, but no type to read them as.
             extra.addBytes(jtrace::kSpaceVirtual, kStack, std::vector<std::uint8_t>(64, 0x0E));
             return firp(t, kStack);
         },
         [](const testkit::TypedTarget&) {
             return head(kIrp, kStack) + printfText("Failed in reading _IO_STACK_LOCATION at %llx\n", ull(kStack)) +
                    "    Major Opcode: 0x0 (IRP_MJ_CREATE)\n\n";
         }},
        {"unknown field", "no_members",
         [](testkit::TypedTarget& t, jtrace::ImageBuilder&) {
             t.global("VERIDADOR!fedAllIOPBsList", "LIFOListOfFED_IOPB").set("depth", 1);
             return std::string("!iopb\n");
         },
         [](const testkit::TypedTarget& t) {
             return printfText("Err reading LIFOListOfFED_IOPB field:LIFOhead at %llx\n",
                               ull(t.symbol("VERIDADOR!fedAllIOPBsList")));
         }},
        {"dotted path with a missing part", "no_members",
         [](testkit::TypedTarget& t, jtrace::ImageBuilder&) {
             t.record("_IO_STACK_LOCATION", kStack).set("MajorFunction", 14).set("MajorFlags", 0xA);
             return firp(t, kStack);
         },
         [](const testkit::TypedTarget&) {
             return head(kIrp, kStack) + "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n" +
                    "Error in reading Parameters.DeviceIoControl.IoControlCode offset of _IO_STACK_LOCATION \n";
         }},
        {"missing member of a table the command reads after its first lines", "no_members",
         [](testkit::TypedTarget& t, jtrace::ImageBuilder&) {
             t.record("ADM_DATA", kAdmData)
                 .set("sys_config.SPA_read_cache_size", 300)
                 .set("sys_config.cache_page_size", 16);
             t.record("CA_READ_CACHE_TABLE", kReadCacheTable)
                 .set("total_number_of_pages", 2048)
                 .set("cache_lru.queue_length", 40)
                 .set("unit_lru[2].queue_length", 4)
                 .set("exempt_queues[2].queue_length", 3);
             return std::string("!ca_prc\n");
         },
         [](const testkit::TypedTarget&) -> std::string {
             // The table's lines come before the exempt queues are looked up.
             return "\nRead Cache Settings:\n\nCRC State:  3  ENABLED\nNRC State:  8  DISABLED\n"
                    "RC MC-Current Size: 300 MB, Pg Size 8 KB\n\nRC Table:\n   Tot # pgs: 2048\n   CacheLRU: 40 pages\n"
                    "Error in reading exempt_lru offset of CA_READ_CACHE_TABLE \n";
         }},
        {"bit field", "full",
         [](testkit::TypedTarget& t, jtrace::ImageBuilder&) {
             // The storage unit holds 0xAE: the field is its low four bits.
             t.record("_IO_STACK_LOCATION", kStack)
                 .set("MajorFunction", 14)
                 .set("MajorFlags", 0xA)
                 .set("Parameters.DeviceIoControl.IoControlCode", 0x7222C);
             return firp(t, kStack);
         },
         [](const testkit::TypedTarget&) {
             return head(kIrp, kStack) + "    Major Opcode: 0xe (IRP_MJ_DEVICE_CONTROL)\n" +
                    "    IOCTL: 0x7222c (IOCTL_DRAVEL_GET_RAID_INFO)\n\n";
         }},
        {"record at an unreadable address", "full",
         [](testkit::TypedTarget& t, jtrace::ImageBuilder&) { return firp(t, kNowhere); },
         [](const testkit::TypedTarget&) {
             // The host reports each read the trace device refused, the record's and its field's.
             return head(kIrp, kNowhere) + deviceRefused() +
                    printfText("Failed in reading _IO_STACK_LOCATION at %llx\n", ull(kNowhere)) + deviceRefused() +
                    "    Major Opcode: 0x0 (IRP_MJ_CREATE)\n\n";
         }},
    };
    for (const Row& row : rows) {
        hosttest::TempDir dir;
        testkit::SparseMemory memory;
        const std::string module = std::string(FIXTURE_DIR) + "/" + row.module + "/veridador.sys";
        testkit::TypedTarget target({{module, hosttest::kVeridadorBase}}, memory);
        jtrace::ImageBuilder extra;
        const std::string command = row.place(target, extra);
        std::string error;
        const std::string image = dir.file("target.img");
        ASSERT_TRUE(target.writeImage(image, &error, extra)) << row.what << ": " << error;

        hosttest::Outcome r = hosttest::runLocalConsole(TRELVO_PROGRAM, dir, image,
                                                        std::string("!load ") + BRENDL_T64 + "\n" + command + "q\n");
        EXPECT_EQ(r.status, 0) << row.what << "\n" << r.out << r.err;
        const std::string want = "> " + row.want(target) + "> ";
        EXPECT_NE(r.out.find(want), std::string::npos)
            << row.what << "\nwant:\n" << want << "\ngot:\n" << r.out << r.err;
    }
}

}  // namespace
