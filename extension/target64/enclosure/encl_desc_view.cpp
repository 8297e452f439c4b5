// !cmencldesc of the 64-bit-target flavour: the descriptor and the stability record of one disk
// enclosure, or of every present one.
#include "enclosure/encl_names.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/lines.h"
#include "framework/output.h"
#include "framework/printers.h"
#include "target64/enclosure/encl_desc_view.h"
#include "target64/enclosure/environ64.h"
#include "target64/typed_lines.h"
#include "target64/typed_read.h"

namespace brendl {
namespace t64 {
namespace {

// The help text for the command, registered for the 64-bit-target flavour only through
// kTarget64Flavour; registerHelp hands it over when it is constructed at namespace scope.
const HelpRecord kHelp[] = {
    {"!cmencldesc [encl_addr]\n"
     "  Displays the value of CM_ENCL_DESC structure for a specified encl.\n"
     "  Use negative number to display all present enclosure\n",
     kTarget64Flavour},
};
const HelpRegistration registerHelp(kHelp);

// Selects which branch of printDescLine renders a DescLine, and so which printer reads its field.
enum class Shown { Number, Named, Flags, TrueFalse, YesNo };

// One line of the descriptor view: a printf-style format, the name of a field of the current
// record, and how it is shown; name is read only by Named and Flags lines and stays null
// elsewhere.
struct DescLine {
    const char* format;
    const char* field;
    Shown shown;
    const char* (*name)(std::uint32_t) = nullptr;
};

// The descriptor's lines from position to newly_added.
const DescLine kDescLines[] = {
    {" Position                   :%d\n", "position", Shown::Number},
    {" Encl. State                :%d\n", "state", Shown::Named, encl_state_name},
    {" Fault Symptom              :0x%02x\n", "fault_symptom", Shown::Named, encl_fault_symptom_name},
    {" Encl. Flags                :0x%08x\n", "flags", Shown::Flags, encl_flag_name},
    {" Drive Discovery Pending    :0x%04x\n", "drive_discovery_pending", Shown::Number},
    {" Drive Inserts Pending      :0x%04x\n", "drive_inserts_pending", Shown::Number},
    {" Drive Removes Pending      :0x%04x\n", "drive_removes_pending", Shown::Number},
    {" Drive Insert Retries       :0x%04x\n", "drive_insert_retries", Shown::Number},
    {" Drive Remove Retries       :0x%04x\n", "drive_remove_retries", Shown::Number},
    {" Software PBC Mask          :0x%04x\n", "software_pbc_bmask", Shown::Number},
    {" Software LED Mask          :0x%04x\n", "software_led_bmask", Shown::Number},
    {" Num Writes Outstanding     :0x%04x\n", "num_writes_outstanding", Shown::Number},
    {" Debounce Count             :0x%04x\n", "debounce_count", Shown::Number},
    {" Debounce Matches           :0x%04x\n", "debounce_matches", Shown::Number},
    {" Two Gig Mode               :%s\n", "two_gig_mode", Shown::TrueFalse},
    {" Cable Port Open            :%s\n", "cablePortOpen", Shown::TrueFalse},
    {" Enclosure Type             :%d\n", "encl_type", Shown::Named, encl_type_name},
    {" Enclosure Drive Type       :%d\n", "encl_drive_type", Shown::Named, encl_drive_type_name},
    {" Current Encl Speed         :%d\n", "current_encl_speed", Shown::Number},
    {" Max Encl Speed             :%d\n", "max_encl_speed", Shown::Number},
    {" Max Lcc Speed              :%d\n", "max_lcc_speed", Shown::Number},
    {" Current Lcc Speed          :%d\n", "current_lcc_speed", Shown::Number},
    {" LCC Type                   :%d\n", "lcc_type", Shown::Named, lcc_type_name},
    {" LCC Comm channel faulted?  :%s\n", "lcc_peer_to_peer_channel_fault", Shown::YesNo},
    {" Duplicate encl count       :%d\n", "duplicate_encl_count", Shown::Number},
    {" Verify after write enabled :%s\n", "verify_after_write_enabled", Shown::YesNo},
    {" Disable read err handling  :%s\n", "disable_read_error_handling", Shown::YesNo},
    {" Disable write err handling :%s\n", "disable_write_error_handling", Shown::YesNo},
    {" Encl. newly added          :%s\n", "newly_added", Shown::YesNo},
};

// The two power supplies' ratings, elements 0 and 1 of ps_wattage_rating.
const char* const kSupplies[] = {"A", "B"};

// Reads its field from whichever record startRecord opened last, so it is called only after the
// descriptor has been started. A Flags line prints the whole word first, then passes its low 32
// bits to printFlagBits with width 8 and the line's name function.
void printDescLine(const DescLine& line) {
    switch (line.shown) {
    case Shown::Number:
        fieldLine(line.format, line.field);
        break;
    case Shown::Named:
        fieldNamedLine(line.format, line.field, line.name);
        break;
    case Shown::Flags:
        fieldLine(line.format, line.field);
        printFlagBits(8, line.name, low32(fieldValue(line.field)));
        break;
    case Shown::TrueFalse:
        fieldTrueFalse(line.format, line.field);
        break;
    case Shown::YesNo:
        fieldYesNo(line.format, line.field);
        break;
    }
}

}  // namespace

// The bus record is read first, for unstable_encl_address, and only then the descriptor, because
// each startRecord replaces the record that later field reads use. The stability record comes
// last, after the descriptor lines and the supply ratings.
void cmencldesc_print_encl(std::uint32_t encl, bool reportAbsent) {
    if (!checkNumber("encl.", encl, 0, kEnclosures - 1))
        return;
    // The enclosure's bus is encl / kEnclosureSlots; for example, enclosure 19 lies on bus 2.
    std::uint64_t bus = busRecordAddress(encl / kEnclosureSlots);
    // A failed read prints a message and the view goes on, so the unstable address is read anyway.
    if (!startRecord(bus, kEnvironLocalType))
        out("Err in Reading CM_ENVIRON_LOCAL at %p\n", bus);
    std::uint32_t unstable = low32(fieldValue("unstable_encl_address"));
    std::uint64_t desc = 0;
    if (!enclosureDescAddress(encl, &desc))
        return;
    if (!startRecord(desc, kEnclDescType))
        out("Err reading the CM_ENCL_DESC at %p\n", desc);
    // A missing enclosure is still shown when it is the unstable one.
    if (fieldValue("state") == 0 && encl != unstable) {
        // The all-enclosures loop passes false, so absent enclosures are skipped without a line.
        if (reportAbsent)
            out("Enclosure %d is not present\n", encl);
        return;
    }

    out("cm_environ_desc Info for encl v%d: \n", encl);
    for (const DescLine& line : kDescLines)
        printDescLine(line);
    std::uint32_t ratings = 0;
    // If the offset lookup fails, the ratings and the stability details are not printed.
    if (!fieldOffset(kEnclDescType, "ps_wattage_rating", &ratings))
        return;
    // Elements are UINT_32-sized: with a size of 4, supply B's rating lies at desc + ratings + 4.
    // They are read as raw words by address, not by field name.
    std::uint32_t step = GetTypeSize("UINT_32");
    for (std::uint32_t i = 0; i < 2; ++i)
        out(" PS:%s Wattage Rating       :%d\n", kSupplies[i], readWord(desc + ratings + std::uint64_t{i} * step));

    std::uint64_t stability = 0;
    // Unlike a failed descriptor read, a failed stability read ends the view, and no stability
    // lines are printed.
    if (!enclosureStabilityAddress(encl, &stability))
        return;
    if (!startRecord(stability, kStabilityType)) {
        out("Err reading the ENCL_STABILITY_INFO at %p\n", stability);
        return;
    }
    out(" Enclosure Stability Details:\n");
    out("\t\t Is Unstable Enclosure        :%s\n", yesNo(low32(fieldValue("is_unstable_enclosure")) != 0));
    fieldLine("\t\t Enclosure Removals Count     :%d\n", "nof_unstable_encl_removal");
    fieldLine("\t\t First Encl Removal Timestamp :0x%x\n", "timestamp_of_first_encl_removal");
    fieldLine("\t\t Last Encl Removal Timestamp  :0x%x\n", "timestamp_of_last_encl_removal");
    out("\n");
}

}  // namespace t64

namespace cmd {

// Argument 1 is taken as a signed 32-bit value. A non-negative value shows that one enclosure and
// reports it if absent; a negative one, such as -1, walks all kEnclosures numbers and skips absent
// ones silently. A value of 64 or more reaches checkNumber, which rejects it.
void cmencldesc(const Call& call) {
    clearAbort();
    auto input = static_cast<std::int32_t>(getArgN(call.args, 1));
    out("New !cmencldesc, input %d\n", input);
    if (input >= 0) {
        t64::cmencldesc_print_encl(static_cast<std::uint32_t>(input), true);
        return;
    }
    for (std::uint32_t encl = 0; encl < t64::kEnclosures; ++encl)
        t64::cmencldesc_print_encl(encl, false);
}

}  // namespace cmd
}  // namespace brendl
