// !getprominfo over a module of the resume-PROM records: the argument bounds of both enclosure
// kinds, a valid image with its lines at their positions and widths, checksum and read-status
// lines, the local SP named from the target's SimOddFlag, at most 16 programmables, and what
// failed reads leave of the view.
#include "cm_requests_target.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Nothing is written at kUnreadable; the tests expect every read of a record there to fail.
constexpr std::uint64_t kEnclosure2 = kRecords + 0x10000;
constexpr std::uint64_t kUnreadable = kRecords + 0x80000;

// The image lines whose texts slot() leaves unset.
const std::string kUnsetTexts = "Zentha TLA Serial Number    : \n"
                                "Vendor Part Number        : \n"
                                "Vendor Artwork Revision   : \n"
                                "Vendor Assembly Revision  : \n"
                                "Vendor Unique Revision    : \n"
                                "Vendor ACDC Input Type    : \n"
                                "Vendor Serial Number      : \n"
                                "Vendor Name               : \n"
                                "Manfacture Location       : \n"
                                "Year of Manufacture       : \n"
                                "Month of Manufacture      : \n"
                                "Day of Manufacture        : \n"
                                "Assembly Name             : \n";

// Fixture for !getprominfo. peDesc and enclDesc place a slot's descriptor, slot writes its status
// and a 2048-byte image there, and imageLines and zeroImageLines give the text the tool should
// print for that image.
class Prom : public CmRequests {
protected:
    // The address is the global, plus cm_pe_resume, plus rp_desc, plus id descriptors. Widening
    // the size to 64 bits keeps size * id from wrapping at 32 bits; id 24 lands 24 descriptors
    // past entry 0.
    std::uint64_t peDesc(std::uint32_t id) const
    {
        return symbol("VERIDADOR!cm_pe_smb_global") + offsetOf("CM_PE_SMBUS_XFER", "cm_pe_resume") +
               offsetOf("CM_PE_RESUME_PROM", "rp_desc") + std::uint64_t{sizeOf("CM_RESUME_PROM_DESC")} * id;
    }
    // Same layout as peDesc, but inside a CM_VDX_RESUME_PROM record at the given address.
    std::uint64_t enclDesc(std::uint64_t record, std::uint32_t id) const
    {
        return record + offsetOf("CM_VDX_RESUME_PROM", "rp_desc") + std::uint64_t{sizeOf("CM_RESUME_PROM_DESC")} * id;
    }
    // The tests show how error_code picks the view: 3 prints the image, 5 a checksum error, 4
    // "Device Dead", 13 "Device Not Present", 0x42 "Unknown Error", and an unwritten 0 "Success".
    void slot(std::uint64_t desc, std::uint32_t status, std::uint8_t programmables = 2)
    {
        target->record("CM_RESUME_PROM_DESC", desc).set("error_code", status);
        // The image starts zeroed, so every field left out here reads as empty text or 0x00, as
        // kUnsetTexts expects.
        std::vector<std::uint8_t> image(2048, 0);
        auto text = [&](std::size_t at, const char* value) { std::memcpy(image.data() + at, value, std::strlen(value)); };
        // The 16-character part number fills its field with no ending zero, and "A01" follows at
        // once. The expected line holds only the 16 characters, so each text is cut to its field's
        // width.
        text(0, "TLA-PART-0123456");
        text(16, "A01");
        text(19, "B02C");  // the 'C' lies past the field
        text(89, "PPN-000000000089");
        text(105, "PSN-000000000105");
        text(121, "R03");
        // Byte 512 holds the count. Twenty entries are filled below so that a count of 20 can show
        // the cut at 16.
        image[512] = programmables;
        // Entry k takes 16 bytes from 528: name at +0, revision at +8. For k = 2 that is
        // "PROGNM12" at 560 and "RV12" at 568.
        for (int k = 0; k < 20; ++k) {
            text(528 + 16 * k, ("PROGNM" + std::to_string(10 + k)).c_str());
            text(536 + 16 * k, ("RV" + std::to_string(10 + k)).c_str());
        }
        // The first four bytes read little-endian as WWN Seed 0x12345678; the next four print one
        // by one as the SAS Address 0x50 0x06 0x01 0x60.
        const std::uint8_t seed[] = {0x78, 0x56, 0x34, 0x12, 0x50, 0x06, 0x01, 0x60};
        std::memcpy(image.data() + 1884, seed, sizeof seed);
        // These bytes show as Configuration Type 0x0A and Enclosure ID 0x07.
        image[1946] = 0x0A;
        image[1974] = 0x07;
        // The first four bytes are the SP Family FRU ID; the fifth, 0x81, is System Orientation.
        const std::uint8_t fru[] = {1, 2, 3, 4, 0x81};
        std::memcpy(image.data() + 1984, fru, sizeof fru);
        text(2014, "ZSN-000000002014");
        // The image goes at the descriptor's rp_info field, so it moves with each slot's
        // descriptor.
        host.memory.put(desc + offsetOf("CM_RESUME_PROM_DESC", "rp_info"), image.data(), image.size());
    }
    // The lines of the image slot() writes, as the table of image fields gives them.
    static std::string imageLines(int programmables = 2)
    {
        // Lines follow the tool's field order, not offset order: the Product fields at offsets 89
        // to 121 come last.
        std::string text = "Zentha TLA Part Number      : TLA-PART-0123456\n"
                           "Zentha TLA Artwork Revision : A01\n"
                           "Zentha TLA Assembly Revision: B02\n" +
                           kUnsetTexts;
        text += printfText("Num. of Progammables      : %d\n", programmables);
        // The count line prints the raw number, such as 20, but at most 16 name and revision pairs
        // follow.
        for (int k = 0; k < programmables && k < 16; ++k)
            text += printfText("\tProg. Name           : PROGNM%d\n\tProg. Revision       : RV%d\n", 10 + k, 10 + k);
        return text + "WWN Seed                 : 0x12345678\n"
                      "SAS Address              : 0x50 0x06 0x01 0x60\n"
                      "PCBA Part Number         : \n"
                      "PCBA Assembly Revision   : \n"
                      "PCBA Serial Number       : \n"
                      "Configuration Type       : 0x0A\n"
                      "Zentha Alternate MB Part #  : \n"
                      "Channel Speed            : 0x00\n"
                      "System Type              : 0x00\n"
                      "Enclosure ID             : 0x07\n"
                      "Rack ID                  : 0x00\n"
                      "Slot ID                  : 0x00\n"
                      "Drive SpinUp Select      : 0x00\n"
                      "SP Family FRU ID         : 0x01 0x02 0x03 0x04\n"
                      "System Orientation       : 0x81\n"
                      "Zentha Part Number          : \n"
                      "Zentha Artwork Revision     : \n"
                      "Zentha Assembly Revision    : \n"
                      "Zentha Serial Number        : ZSN-000000002014\n"
                      "Product Part Number       : PPN-000000000089\n"
                      "Product Serial Number     : PSN-000000000105\n"
                      "Product Revision          : R03\n";
    }
    // The lines of an image of which nothing was read: every text empty, every number 0.
    static std::string zeroImageLines()
    {
        // With a count of 0 no programmable lines appear, and the WWN Seed still prints eight hex
        // digits.
        return "Zentha TLA Part Number      : \n"
               "Zentha TLA Artwork Revision : \n"
               "Zentha TLA Assembly Revision: \n" +
               kUnsetTexts +
               "Num. of Progammables      : 0\n"
               "WWN Seed                 : 0x00000000\n"
               "SAS Address              : 0x00 0x00 0x00 0x00\n"
               "PCBA Part Number         : \n"
               "PCBA Assembly Revision   : \n"
               "PCBA Serial Number       : \n"
               "Configuration Type       : 0x00\n"
               "Zentha Alternate MB Part #  : \n"
               "Channel Speed            : 0x00\n"
               "System Type              : 0x00\n"
               "Enclosure ID             : 0x00\n"
               "Rack ID                  : 0x00\n"
               "Slot ID                  : 0x00\n"
               "Drive SpinUp Select      : 0x00\n"
               "SP Family FRU ID         : 0x00 0x00 0x00 0x00\n"
               "System Orientation       : 0x00\n"
               "Zentha Part Number          : \n"
               "Zentha Artwork Revision     : \n"
               "Zentha Assembly Revision    : \n"
               "Zentha Serial Number        : \n"
               "Product Part Number       : \n"
               "Product Serial Number     : \n"
               "Product Revision          : \n";
    }
    // cm_vdx_rp_global holds 8-byte record addresses indexed by enclosure number; enclosure 2 sits
    // 16 bytes in.
    void enclosure(std::uint32_t encl, std::uint64_t record)
    {
        host.memory.put64(symbol("VERIDADOR!cm_vdx_rp_global") + 8ull * encl, record);
    }
};

TEST_F(Prom, ArgumentsAndSlots)
{
    // Processor-enclosure slots get statuses 3 (image), 13 and 5. Slot 6 stays unwritten and reads
    // as status 0.
    slot(peDesc(24), 3);
    slot(peDesc(14), 13);
    slot(peDesc(4), 5);
    enclosure(2, kEnclosure2);
    // The record's own encl field is set to 2, the number the enclosure heading shows.
    target->record("CM_VDX_RESUME_PROM", kEnclosure2).set("encl", 2);
    slot(enclDesc(kEnclosure2, 1), 3);
    slot(enclDesc(kEnclosure2, 2), 4);
    slot(enclDesc(kEnclosure2, 3), 5);
    slot(enclDesc(kEnclosure2, 5), 0x42);
    struct Case {
        const char* args;
        std::string want;
    };
    // With encl -1, ids run 1 to 24; otherwise 1 to 5. "3 0" fails the id check although enclosure
    // 3 is absent, so arguments are checked before presence. No arguments fail the id check with
    // the 1-to-5 bound, and the empty table entry 4 gives "not present".
    const Case cases[] = {
        {"-1 24", "Resume PROM Information for SPB Power Supply 1 on PE: \n" + imageLines()},
        {"-1 25", "Enter a value for fru_prom_id between 1 and 24\n"},
        {"-1 0", "Enter a value for fru_prom_id between 1 and 24\n"},
        {"0 6", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"3 0", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"3 -1", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"64 1", "Enter a value for encl_addr between -1 and 63\n"},
        {"-2 1", "Enter a value for encl_addr between -1 and 63\n"},
        {"", "Enter a value for fru_prom_id between 1 and 5\n"},
        {"-1 14", "Unrecognized Device resume PROM unaccessible. Error: Device Not Present\n"},
        {"-1 4", "Midplane Resume PROM has Checksum error \n"},
        {"-1 6", "SPA Management resume PROM unaccessible. Error: Success\n"},
        {"2 1", "Resume PROM information for LCC A on Encl: 2\n" + imageLines()},
        {"2 2", "LCC B Resume PROM is unaccessible. Error: Device Dead\n"},
        {"2 3", "Power Supply A Resume PROM has Checksum error \n"},
        {"2 5", "Midplane Resume PROM is unaccessible. Error: Unknown Error\n"},
        {"4 1", "Encl: 4, is not present\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("getprominfo", c.args), c.want) << "arguments '" << c.args << "'";
}

// The local and peer SP follow the target's SimOddFlag at the time of the command.
TEST_F(Prom, LocalSpFromTheTarget)
{
    // Slots 1 and 5 both carry checksum status, so only the SP name in the message changes with
    // the flag.
    slot(peDesc(1), 5);
    slot(peDesc(5), 5);
    // SimOddFlag 1 names id 1 SPB and id 5 SPA. Setting it back to 0 makes id 1 SPA again, because
    // the flag is read at each command.
    host.memory.put32(symbol("VERIDADOR!SimOddFlag"), 1);
    EXPECT_EQ(run("getprominfo", "-1 1"), "SPB Resume PROM has Checksum error \n");
    EXPECT_EQ(run("getprominfo", "-1 5"), "SPA Resume PROM has Checksum error \n");
    host.memory.put32(symbol("VERIDADOR!SimOddFlag"), 0);
    EXPECT_EQ(run("getprominfo", "-1 1"), "SPA Resume PROM has Checksum error \n");
}

TEST_F(Prom, AtMostSixteenProgrammables)
{
    // A count of 20 is expected as 20 on the count line, but only 16 pairs are listed.
    slot(peDesc(8), 3, 20);
    EXPECT_EQ(run("getprominfo", "-1 8"), "Resume PROM Information for SPA IO Slot 0 on PE: \n" + imageLines(20));
}

TEST_F(Prom, FailedReads)
{
    // An enclosure whose record cannot be read: its slot's status reads as 0, before and after a
    // slot of its type was read whole.
    enclosure(7, kUnreadable);
    // The descriptor address is still computed from the unreadable record, and the message names
    // it. The status then reads as 0, "Success".
    const std::uint64_t desc = enclDesc(kUnreadable, 2);
    const std::string unreadable = printfText("Reading of CM_RESUME_PROM_DESC at %llx failed\n", ull(desc)) +
                                   "LCC B Resume PROM is unaccessible. Error: Success\n";
    EXPECT_EQ(run("getprominfo", "7 2"), unreadable);
    enclosure(2, kEnclosure2);
    slot(enclDesc(kEnclosure2, 2), 4);
    EXPECT_EQ(run("getprominfo", "2 2"), "LCC B Resume PROM is unaccessible. Error: Device Dead\n");
    // The same output after a sound read of enclosure 2's slot 2 shows that a failed read keeps no
    // status from an earlier command.
    EXPECT_EQ(run("getprominfo", "7 2"), unreadable);

    // The enclosure table itself.
    const std::uint64_t entry = symbol("VERIDADOR!cm_vdx_rp_global") + 8 * 9;
    // With the table entry unreadable, the command prints only the failure line, with no slot
    // text.
    host.memory.failReads(entry, 8);
    EXPECT_EQ(run("getprominfo", "9 1"), printfText("Read VERIDADOR!cm_vdx_rp_global @ 0x%llx failed.\n", ull(entry)));

    // A processor-enclosure slot that cannot be read.
    const std::uint64_t pe3 = peDesc(3);
    // Failing the descriptor's first 8 bytes fails both the descriptor read and its error_code
    // read, and nothing follows the two lines.
    host.memory.failReads(pe3, 8);
    EXPECT_EQ(run("getprominfo", "-1 3"), printfText("Reading of CM_RESUME_PROM_DESC at %llx failed\n", ull(pe3)) +
                                              printfText("Err reading CM_RESUME_PROM_DESC field:error_code at %llx\n",
                                                         ull(pe3)));

    // A valid slot whose image cannot be read, after one whose image was read whole: the failure
    // text, then the image's lines with nothing read.
    slot(peDesc(1), 3);
    // Slot 1 is read whole first, so the zeros expected for slot 2 show that no image data carries
    // over from it.
    EXPECT_EQ(run("getprominfo", "-1 1"), "Resume PROM Information for SPA on PE: \n" + imageLines());
    slot(peDesc(2), 3);
    const std::uint64_t image = peDesc(2) + offsetOf("CM_RESUME_PROM_DESC", "rp_info");
    // A 16-byte failure halfway into the 2048-byte image fails the whole CM_RESUME_PROM_INFO read.
    // The message names the image's start, and every field prints as empty or zero.
    host.memory.failReads(image + 1024, 16);
    EXPECT_EQ(run("getprominfo", "-1 2"), "Resume PROM Information for SPA Power Supply 0 on PE: \n" +
                                              printfText("Read CM_RESUME_PROM_INFO @ 0x%llx failed.\n", ull(image)) +
                                              zeroImageLines());
}

}  // namespace
