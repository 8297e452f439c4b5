// !getprominfo: the copy of one resume PROM of a disk enclosure or of the processor enclosure.
#include "cmdb/resume_prom.h"

#include "cmdb/cmdb_layouts.h"
#include "cmdb/cmdb_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"

#include <string>

namespace brendl {
namespace {

// Ids 1 to 5 are listed for both enclosure kinds, but getprominfo limits processor-enclosure ids
// further.
const HelpRecord kHelp[] = {
    {"!getprominfo <encl_addr> <fru_prom_id>\n"
     "  Display prom information for a device on the specified encl. -1 for PE\n"
     " ON VDX - FRU_PROM_ID:\n"
     "   1 : LCC A Resume PROM \n"
     "   2 : LCC B Resume PROM \n"
     "   3 : Power Supply A Resume PROM \n"
     "   4 : Power Supply B Resume PROM \n"
     "   5 : Display Board Resume PROM \n"
     " ON PE - FRU_PROM_ID: \n"
     "   1 : SP Resume PROM \n"
     "   2 : Power Supply A Resume PROM \n"
     "   3 : Power Supply B Resume PROM \n"
     "   4 : Midplane Resume PROM \n"
     "   5 : Personality Card Resume PROM \n",
     kTarget32Flavours},
};
const HelpRegistration registerHelp(kHelp);

// An array of 4-byte pointers, one per enclosure, indexed by the enclosure number.
constexpr const char* kEnclosureTable = "VERIDADOR!cm_vdx_rp_global";
// -1 selects the processor enclosure. It is also passed as encl to a heading that has no %d, so it
// is not shown.
constexpr std::int32_t kProcessorEnclosure = -1;
constexpr std::int32_t kFirstId = 1, kLastId = 5;
// Any slot status other than these two is reported as unaccessible, with prom_read_status_name
// giving the text.
constexpr std::uint32_t kValid = 3, kChecksumError = 5;
constexpr std::uint32_t kPointerSize = 4;

// The lines of each enclosure kind for a slot whose image is not valid.
struct SlotTexts {
    // The two enclosure kinds differ only in this name function and the wording of the
    // unaccessible line.
    const char* (*name)(std::uint32_t id);
    const char* checksum;
    const char* unaccessible;
};
const SlotTexts kEnclosureTexts = {encl_prom_fru_name, "%s Resume PROM has Checksum error \n",
                                   "%s Resume PROM is unaccessible. Error: %s\n"};
const SlotTexts kPeTexts = {pe_prom_fru_name, "%s Resume PROM has Checksum error \n",
                            "%s resume PROM unaccessible. Error: %s\n"};

// The slot's image with the heading of a valid one, or the line of a failed read. heading takes
// the part's name and the enclosure number.
void printSlot(const View& slot, std::uint32_t id, const SlotTexts& texts, const char* heading, std::int32_t encl) {
    const ResumePromLayout& P = cmdbLayouts().prom;
    std::uint32_t status = slot.word(P.status);
    const char* name = texts.name(id);
    // Only a valid slot prints its image, and the heading comes before it.
    if (status == kValid) {
        out(heading, name, encl);
        getprominfo_print_prom(slot.part(P.image, P.imageSize));
    } else if (status == kChecksumError) {
        out(texts.checksum, name);
    } else {
        out(texts.unaccessible, name, prom_read_status_name(status));
    }
}

}  // namespace

void getprominfo_print_prom(const View& image) {
    const ResumePromLayout& P = cmdbLayouts().prom;
    // Lines print in the order and number given by the layout.
    for (std::uint32_t i = 0; i < P.lineCount; ++i) {
        const PromLine& line = P.lines[i];
        // A width of 0 marks a numeric line, printed from the word at line.number.
        if (line.width == 0) {
            out(line.format, image.word(line.number));
            continue;
        }
        View field = image.part(line.offset, line.width);
        // Copies exactly width bytes, so an unterminated text in the image still prints safely
        // bounded. An embedded NUL ends what %s shows.
        std::string text(reinterpret_cast<const char*>(field.data()), field.size());
        out(line.format, text.c_str());
    }
}

void getprominfo_read_encl_prom(std::int32_t encl, std::uint32_t id) {
    const ResumePromLayout& P = cmdbLayouts().prom;
    // The table base plus 4 times encl. For example, encl 3 reads the pointer at base + 12.
    std::uint32_t entry = static_cast<std::uint32_t>(host::getExpression(kEnclosureTable)) + kPointerSize * encl;
    std::uint32_t address = 0;
    if (!readTargetRecord(entry, "CM_VDX_RESUME_PROM *", &address, sizeof address))
        return;
    // A null pointer means no enclosure at that number; this is not treated as a read error.
    if (address == 0) {
        out("Encl: %d, is not present\n", encl);
        return;
    }
    Record record(P.enclosureRecordSize);
    if (!record.readBlock(address, "CM_VDX_RESUME_PROM"))
        return;
    // id indexes the slot table directly, and the range check allows only 1 to 5, so element 0 is
    // never reached.
    printSlot(record.view().element(P.enclosureSlots, id), id, kEnclosureTexts,
              "Resume PROM information for %s on Encl: %d\n", encl);
}

void getprominfo_read_prom(std::uint32_t id) {
    const ResumePromLayout& P = cmdbLayouts().prom;
    Record record(P.peRecordSize);
    if (!record.readBlock(host::getExpression(P.peRecord), "CM_PE_RESUME_PROM"))
        return;
    printSlot(record.view().element(P.peSlots, id), id, kPeTexts, "Resume PROM Information for %s on PE: \n",
              kProcessorEnclosure);
}

namespace cmd {

void getprominfo(const Call& call) {
    clearAbort();
    std::int32_t encl = static_cast<std::int32_t>(getArgN(call.args, 1));
    std::int32_t id = static_cast<std::int32_t>(getArgN(call.args, 2));
    // encl must lie between -1 and the layout's last enclosure, and id between 1 and 5. Either
    // failure stops the command.
    if (!checkNumber("encl_addr", encl, kProcessorEnclosure, cmdbLayouts().prom.lastEnclosure) ||
        !checkNumber("fru_prom_id", id, kFirstId, kLastId))
        return;
    // For the processor enclosure, id is also capped at the layout's lastPeId. A higher id gets
    // only the hint line.
    if (encl != kProcessorEnclosure)
        getprominfo_read_encl_prom(encl, static_cast<std::uint32_t>(id));
    else if (static_cast<std::uint32_t>(id) <= cmdbLayouts().prom.lastPeId)
        getprominfo_read_prom(static_cast<std::uint32_t>(id));
    else
        out("For xPE, enter a value for fru_prom_id between 1 and %d\n", cmdbLayouts().prom.lastPeId);
}

}  // namespace cmd
}  // namespace brendl
