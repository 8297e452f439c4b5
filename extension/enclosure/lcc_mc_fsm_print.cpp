// The LCC microcode state-machine printers and their status names, shared by the views of both
// target widths: each prints a block already read, with the layout its caller hands it.
#include "enclosure/lcc_mc_fsm_print.h"

#include "enclosure/encl_names.h"
#include "framework/lines.h"
#include "framework/names.h"
#include "framework/output.h"

#include <string>

namespace brendl {
namespace {

// Status codes the update and download machines share; a code with no row, such as 2, gets the
// "Unknown Status Code" text that lcc_mc_status_name passes to nameOf.
const NameRow kMcStatus[] = {
    {0, "NO_STATUS_YET"},
    {1, "UPDATE_COMPLETE_ON_ALL_ENCLOSURES"},
    {3, "UPDATE_COMPLETE_ON_ENCLOSURE"},
    {4, "UPDATE_IN_PROGRESS_ON_ENCLOSURE"},
    {5, "DOWNLOAD_COMPLETE_ON_ALL_ENCLOSURES"},
    {6, "DOWNLOAD_COMPLETE_ON_ENCLOSURE"},
    {7, "DOWNLOAD_IN_PROGRESS_ON_ENCLOSURE"},
    {8, "DOWNLOAD_ERROR_ON_ENCLOSURE"},
    {9, "GENERAL_ERROR"},
    {10, "ERROR_DURING_DOWNLOAD_ON_ENCLOSURE"},
    {11, "ERROR_DURING_UPDATE_ON_ENCLOSURE"},
    {12, "ERROR_DURING_ABORT_ON_ENCLOSURE"},
    {13, "DOWNLOAD_ABORT_COMPLETE"},
    {14, "DOWNLOAD_ABORT_INITIALIZE_COMPLETE"},
    {15, "NO_DOWNLOAD_OR_UPDATE_IN_PROGRESS"},
    {16, "SEND_UPDATE_STOPPED_BY_ABORT"},
    {17, "WR_CACHE_STOP_STOPPED_BY_ABORT"},
    {18, "BE_HOLD_STOPPED_BY_ABORT"},
    {19, "LCC_NEEDS_ERASE"},
    {20, "LCC_IS_DASMIR_AND_NEEDS_DOWNLOAD"},
    {21, "ABORT_FLAG_SET"},
};

// Bound on the 16-bit characters read from one path entry, so a path with no terminating 0 still
// stops after 256 characters.
constexpr std::uint32_t kWideChars = 256;  // characters of a microcode path
// Byte length of each revision and bad-revision entry, read as fixed-width text.
constexpr std::uint32_t kRevisionText = 12;
// The update machine's enclosure-type table has one entry per 8 enclosure numbers, so dividing the
// upgrading enclosure by this picks its entry.
constexpr std::uint32_t kEnclosuresPerTypeEntry = 8;


// The low byte of each 16-bit character up to the first 0 or count characters; always terminated.
std::string lcc_wide_to_narrow(const View& source, std::uint32_t count) {
    // Reading stops at the first zero character or after count characters, whichever comes first,
    // so an empty path gives an empty string.
    std::string narrow;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each character is two bytes, so character i sits at byte offset 2 * i.
        std::uint64_t c = source.get(u16(2 * i));
        if (c == 0)
            break;
        // Only the low byte is kept: a character 0x0141 becomes 0x41 and its high byte is dropped.
        narrow.push_back(static_cast<char>(c & 0xFF));
    }
    return narrow;
}

// The label is padded to 35 columns so these lines align with the lines that pad their labels by
// hand.
void numberLine(const char* label, std::uint32_t value) { out("%-35s: %d\n", label, value); }
void trueFalseLine(const char* label, bool value) { out("%-35s: %s\n", label, trueFalse(value)); }

}  // namespace

const char* lcc_mc_status_name(std::uint32_t code) { return nameOf(kMcStatus, code, "Unknown Status Code"); }

namespace {

// Prints the number on one line and its name, tab-indented, on the next.
void printStatusCode(std::uint32_t code) {
    numberLine("Status Code", code);
    out("\t%s\n", lcc_mc_status_name(code));
}

}  // namespace

// The upgrading enclosure's type is entry enclosure / 8 and its download status entry enclosure;
// an enclosure number beyond either table is said so instead of read.
void lcc_print_mc_update_fsm(const View& fsm, const LccLayouts& layouts) {
    const McUpdateLayout& L = layouts.mcUpdate;
    // The enclosure number serves twice: divided by 8 it picks the type entry, and as it stands it
    // picks the download-status entry.
    std::uint32_t enclosure = fsm.word(L.enclUpgrading);
    // Example: enclosure 19 gives type entry 2, while its download status is entry 19.
    std::uint32_t typeEntry = enclosure / kEnclosuresPerTypeEntry;
    trueFalseLine("Upgrade All", fsm.flag(L.upgradeAll));
    numberLine("Max Encl. Types", fsm.word(L.maxEnclTypes));
    numberLine("Encl Currently Upgrading", enclosure);
    // The bound check comes before the element read, so an enclosure number past the table prints
    // a message instead of reading outside the block.
    if (typeEntry < L.enclTypes.count) {
        std::uint32_t type = fsm.element(L.enclTypes, typeEntry).word(u32(0));
        numberLine("Enclosure Type", type);
        out("\t %s\n", encl_type_name(type));
    } else {
        out("%-35s: enclosure %d is beyond the type table\n", "Enclosure Type", enclosure);
    }
    // For each type t, element t of the paths, revisions, bad-MC and bad-revision tables is
    // printed. Paths are narrowed from 16-bit characters, and revisions are read as 12-byte texts.
    for (std::uint32_t t = 0; t < L.types; ++t) {
        out("Type : %d\n", t);
        out("\tMC Path     : %s\n", lcc_wide_to_narrow(fsm.element(L.paths, t), kWideChars).c_str());
        out("\tMC Rev      : %s\n", fsm.element(L.revisions, t).text({0, kRevisionText}).c_str());
        out("\tBad MC      : %s\n", trueFalse(fsm.element(L.badMc, t).flag(u32(0))));
        out("\tBad MC Rev  : %s\n", fsm.element(L.badRevisions, t).text({0, kRevisionText}).c_str());
    }
    numberLine("Retry Count", fsm.word(L.retryCount));
    numberLine("Erase Retry Count", fsm.word(L.eraseRetryCount));
    numberLine("Total Number of Encl to Download", fsm.word(L.enclToDownload));
    numberLine("Number of Encl completed", fsm.word(L.enclCompleted));
    out("Percentage complete                : %d%%\n", fsm.word(L.percentComplete));
    // The stored interval is divided by 10 before printing as seconds, truncating: 45 prints as 4
    // Sec.
    out("Status Poll Interval               : %d Sec\n", fsm.word(L.pollInterval) / 10);
    printStatusCode(fsm.word(L.statusCode));
    numberLine("Error Code", fsm.word(L.errorCode));
    out("Issue EDSR Cmd to get Status      : %s\n", trueFalse(fsm.flag(L.issueEdsr)));
    out("Traske Download Status          :\n");
    // The download-status table is indexed by the enclosure itself, not by its type entry, so it
    // gets its own bound check; past it, the function returns after this message.
    if (enclosure >= L.downloadStatus.count) {
        out("\tNo download status for enclosure %d\n", enclosure);
        return;
    }
    View status = fsm.element(L.downloadStatus, enclosure);
    out("\tStatus          : %d\n", status.word(L.status));
    out("\tExtended Status : %d\n", status.word(L.extendedStatus));
}

void lcc_print_mc_download_fsm(const View& fsm, const LccLayouts& layouts) {
    const McDownloadLayout& L = layouts.mcDownload;
    trueFalseLine("Upgrade All", fsm.flag(L.upgradeAll));
    numberLine("Max Encl. Types", fsm.word(L.maxEnclTypes));
    numberLine("Encl Currently Upgrading", fsm.word(L.enclUpgrading));
    numberLine("Enclosure Type", fsm.word(L.enclType));
    out("\t %s\n", encl_type_name(fsm.word(L.enclType)));
    for (std::uint32_t t = 0; t < layouts.mcUpdate.types; ++t)
        out("Type : %d\n", t);
    numberLine("Next Bytes to Send", fsm.word(L.nextBytes));
    numberLine("Code Offset MSB", fsm.word(L.offsetMsb));
    numberLine("Code Offset LSB", fsm.word(L.offsetLsb));
    numberLine("Retry Count", fsm.word(L.retryCount));
    numberLine("Ping Attempts", fsm.word(L.pingAttempts));
    numberLine("Erase Retry Count", fsm.word(L.eraseRetryCount));
    out("Percentage complete                : %d%%\n", fsm.word(L.percentComplete));
    printStatusCode(fsm.word(L.statusCode));
    numberLine("Error Code", fsm.word(L.errorCode));
}


}  // namespace brendl
