// The on-disk database service views of the second-platform and older second-platform flavours:
// 388-byte drive records with 28-byte manifest rows and no public bind address, 104-byte directory
// entries with a 32-bit start address, 480 drives and the shorter DBO type set.
#include "lu_raid/odbs_names.h"
#include "lu_raid/odbs_print.h"
#include "odbs_fixture.h"
#include "variant_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace odbstest {
namespace {

using brendl::u32;

// Fixture for one second-platform flavour. P is the profile the base fixture runs under.
// ManifestStart is the offset of the first 28-byte manifest row in a drive record, which moves
// between flavours: 64 for n2, 60 for o2.
template <const brendl::Profile* P, std::uint32_t ManifestStart>
struct Flavoured : varianttest::Under<OdbsTest, P> {
    // Read through TypeParam by the manifest test to lay out its rows for the flavour in use.
    static constexpr std::uint32_t manifestStart = ManifestStart;

    // The base fixture is brought up under P first, and the service is placed after it, so every
    // test starts with the service laid out in host memory.
    void SetUp() override {
        varianttest::Under<OdbsTest, P>::SetUp();
        this->placeService();
    }

    // A drive's record: 388 bytes a drive, its directories at 380 and 384.
    RecordImage fruInfo(std::uint32_t state) {
        // Every byte is zero except the state word at 0 and the two directory addresses: the user
        // directory at 380 and the external-use one at 384.
        RecordImage info(388);
        info.set(u32(0), state).set(u32(380), kUserDir).set(u32(384), kExtDir);
        return info;
    }
    // Drive records sit back to back from kFruTable, so drive fru starts at 388 × fru. Drive 479,
    // the last, starts 185,852 bytes in.
    void place(const RecordImage& info, std::uint32_t fru) { info.place(this->host.memory, kFruTable + 388 * fru); }
};

using N2 = Flavoured<&brendl::flavours::n2, 64>;
using O2 = Flavoured<&brendl::flavours::o2, 60>;

// Deriving from T lets each typed test body run once with each flavour's fixture.
template <class T>
class OdbsVariants : public T {};
using SecondPlatform = ::testing::Types<N2, O2>;
// Every TYPED_TEST below runs twice, under N2 and under O2.
TYPED_TEST_SUITE(OdbsVariants, SecondPlatform);

TYPED_TEST(OdbsVariants, DirectoryEntryOfTheLastDriveWithA32BitStart) {
    this->place(this->fruInfo(0), 479);
    RecordImage dde(104);
    // The DBO type sits at 12 (0x40000B, printed as 4194315), the start address at 32 and the disk
    // count at 36, followed by the two disk numbers at 40 and 44. The start is a single 32-bit
    // word, so 0xFFFFFFFE prints whole.
    dde.set(u32(0), 1).set(u32(12), 0x40000B).set(u32(16), 1).set(u32(32), 0xFFFFFFFE).set(u32(36), 2);
    dde.set(u32(40), 7).set(u32(44), 9);
    // The entry for type t sits 104 × t bytes into the directory. Here 0x40000B × 104 is
    // 0x1A000478 past kExtDir, and the cast keeps the sum in 32 bits.
    dde.place(this->host.memory, static_cast<std::uint32_t>(0x40000Bu * 104u + kExtDir));
    // Disk 479 is the highest number accepted, so the 480-drive table is read to its last record.
    EXPECT_EQ(this->run("odbsddedata", "479 0x40000B"),
              " \n\nDDE_DATA for disk 479 and dbo_type 4194315 :\n"
              "         Revision Number   : 1\n"
              "         Update Count      : 0\n"
              "         DBO TYPE          : DD_MS_NT_DUMMY1_TYPE       \n"
              "         Algorithm         : SINGLE DISK ALGORITHM       \n"
              "         No. Of Entries    : 0\n"
              "         Info Rev          : 0\n"
              "         Info BPE          : 0\n"
              "         Start Address     : 0xfffffffe\n"
              "         No. Of Disks      : 2\n"
              "         Disk Set          :\n"
              "                 Disk[0] : 7\n"
              "                 Disk[1] : 9\n");
}

TYPED_TEST(OdbsVariants, RefusalsAndAbsentEntries) {
    this->place(this->fruInfo(0), 3);
    RecordImage absent(104);
    absent.set(u32(32), 0xFFFFFFFF);
    absent.place(this->host.memory, static_cast<std::uint32_t>(0x200003u * 104u + kUserDir));
    // With 480 drives numbered 0 to 479, the number 480 is the first one refused.
    EXPECT_EQ(this->run("odbsddedata", "480 0x200000"), "Invalid FRU number. Enter a number between 0 and 480\n");
    // 0x20000F and 0x40000C lie just past the two ends of the shorter type set, the same codes
    // that DboTypeNamesOfTheShorterSet expects to be unknown.
    EXPECT_EQ(this->run("odbsddedata", "3 0x20000F"), "Invalid Dbo type");
    EXPECT_EQ(this->run("odbsddedata", "3 0x40000C"), "Invalid Dbo type");
    // 0x200003 is a known type, but its entry's start address is 0xFFFFFFFF, which the view
    // reports as not present on the drive.
    EXPECT_EQ(this->run("odbsddedata", "3 0x200003"), " This dbo_type is not present on this fru");
    // odbsfruinfo applies the same drive-number check as odbsddedata.
    EXPECT_EQ(this->run("odbsfruinfo", "481"), "Invalid FRU number. Enter a number between 0 and 480\n");
}

TYPED_TEST(OdbsVariants, ManifestRowsOfTwentyEightBytes) {
    const std::string header = "\t\t Man Type | Prim Addr  |  Sec Addr  |  Num Entr  | Entr Size  \n"
                               "\t\t----------|------------|------------|------------|------------\n";
    const struct {
        std::uint32_t types;
        std::size_t rows;
    } cases[] = {{0, 0}, {2, 2}, {50, 11}};
    for (const auto& c : cases) {
        RecordImage info = this->fruInfo(0);
        info.set(u32(56), c.types);
        for (std::uint32_t i = 0; i < 11; ++i) {
            // Row i starts at manifestStart + 28 × i. For N2, row 10 starts at 344 and ends at
            // 372; for O2 it ends at 368. Both stay short of the directory words at 380.
            const std::uint32_t row = TypeParam::manifestStart + 28 * i;
            // Stored order within a row is type, entry size, entry count, primary address,
            // secondary address. The printed order, shown by the header, is type, primary,
            // secondary, count, size.
            info.set(u32(row), 0x200000 + i).set(u32(row + 4), 0x200).set(u32(row + 8), 3);
            info.set(u32(row + 12), 0x1000 + i).set(u32(row + 16), 0x8000 + i);
        }
        this->place(info, 2);
        const std::string text = this->run("odbsfruinfo", "2");
        std::size_t found = 0;
        // Every printed row repeats the header. Searching again from at + 1 counts each occurrence
        // once.
        for (std::size_t at = text.find(header); at != std::string::npos; at = text.find(header, at + 1))
            ++found;
        EXPECT_EQ(found, c.rows) << c.types;
        if (c.rows >= 2) {
            // Row 1 is checked with its header as one string, so its fields must come out in the
            // printed order: 0x00200001, 0x1001, 0x8001, 3, 0x200.
            EXPECT_NE(text.find(header + "\t\t 0x00200001 | 0x00001001 | 0x00008001 | 0x00000003 | 0x00000200\n"),
                      std::string::npos)
                << text;
        }
        // The directories still print from 380 and 384 whatever the type count, with the flags
        // reading zero.
        EXPECT_NE(text.find("   USER DDE DATA         : 0x95000000\n"
                            "   EXTERNAL USE DDE DATA : 0x96000000\n"
                            "   FLAGS                 : 0x00000000\n"),
                  std::string::npos)
            << text;
        // These flavours' records carry no public bind address, so no such line is printed.
        EXPECT_EQ(text.find("PUBLIC BIND"), std::string::npos);
    }
}

// The address is one 32-bit word at 56, the size follows it at 60.
TYPED_TEST(OdbsVariants, RequestAddressOfThirtyTwoBits) {
    RecordImage request(232);
    // An address of 0xFFFFFFFF prints as INVALID_FRU, and the size 0x200 prints in decimal as 512.
    request.set(u32(56), 0xFFFFFFFF).set(u32(60), 0x200).set(u32(64), 5);
    RecordImage located(232);
    // A real address prints as a number: 12, with size 0x400 shown as 1024.
    located.set(u32(56), 12).set(u32(60), 0x400).set(u32(64), 5);
    // Prints straight through odbs_print_common_req on a view based at 0x94500000, without a
    // command. Only the output added since mark is returned, so the two calls' texts stay apart.
    auto printed = [this](const RecordImage& r) {
        std::size_t mark = this->host.output.size();
        const std::vector<std::uint8_t>& bytes = r.data();
        brendl::odbs_print_common_req(brendl::View(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0x94500000),
                                      brendl::kIoReq);
        return this->host.output.substr(mark);
    };
    const std::string invalid = printed(request);
    EXPECT_NE(invalid.find("\t addr              : INVALID_FRU\n\t size              : 512\n"), std::string::npos)
        << invalid;
    const std::string shown = printed(located);
    EXPECT_NE(shown.find("\t addr              : 12\n\t size              : 1024\n"), std::string::npos) << shown;
}

// Known names are padded to a fixed width; codes outside the shorter set get the one unknown text.
TYPED_TEST(OdbsVariants, DboTypeNamesOfTheShorterSet) {
    EXPECT_STREQ(brendl::dd_ms_type_name(0x400003), "DD_MS_KERNEL_SOFTWARE_TYPE ");
    EXPECT_STREQ(brendl::dd_ms_type_name(0x400007), "DD_MS_NT_BOOT_SPA_PRIM_TYPE");
    EXPECT_STREQ(brendl::dd_ms_type_name(0x200000), "DD_MS_SYSCONFIG_TYPE       ");
    EXPECT_STREQ(brendl::dd_ms_type_name(0x20000F), "Unknown DBO Type");
    EXPECT_STREQ(brendl::dd_ms_type_name(0x40000C), "Unknown DBO Type");
}

}  // namespace
}  // namespace odbstest
