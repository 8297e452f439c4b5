/*
 * Turns numeric codes read from enclosure, SFP, LCC and platform records into display text. Most
 * functions look the code up in a NameRow table through nameOf, and fall back to a fixed string
 * when no row matches; several tables list rows restricted to a flavour set. The three SFP
 * functions write unmatched codes into file-level 80-byte buffers. Each call clears its buffer
 * first, and a reset hook also zeroes all three, so the text one call returns is overwritten by
 * the next call of the same function.
 */
#include "enclosure/encl_names.h"

#include "enclosure/flavour_rows.h"
#include "framework/names.h"
#include "framework/state.h"
#include "msfmt/msfmt.h"

#include <cstring>

namespace brendl {
namespace {

// Size of each formatting buffer below; every msfmt::format call is given the room left in its
// buffer.
constexpr std::size_t kTextBuffer = 80;

// Holds sfp_condition_name's formatted text; a pointer it returns points into this buffer.
char conditionText[kTextBuffer];
char statusText[kTextBuffer];
char speedText[kTextBuffer];

// Zeroes all three buffers when the framework's reset hooks run, so no text from an earlier
// session stays behind.
const ResetHook resetTexts([] {
    std::memset(conditionText, 0, sizeof conditionText);
    std::memset(statusText, 0, sizeof statusText);
    std::memset(speedText, 0, sizeof speedText);
});

// Only conditions other than 4 are looked up here; condition 4 is named by its subcondition from
// kSfpFaults instead.
const NameRow kSfpConditions[] = {
    {1, "Good"},
    {2, "Inserted"},
    {3, "Removed"},
    {5, "Unqualified (should use copper SFP)"},
    {6, "Information"},
};

// Sub-conditions of condition 4 (faulted); 0x1001 to 0x1009 are one range.
constexpr std::uint32_t kFaulted = 4;
// A subcondition anywhere in this range matches before the table, so condition 4 with subcondition
// 0x1005 reads "Unqualified (should use copper SFP)", the same text as condition 5.
constexpr std::uint32_t kCopperFirst = 0x1001, kCopperLast = 0x1009;
const NameRow kSfpFaults[] = {
    {2, "Faulted (bad checksum)"},
    {3, "Faulted (hung EEPROM)"},
    {0x2000, "Unqualified (not Copper SFP)"},
    {0x2002, "Unqualified (not appropriate SFP speed)"},
    {0x2003, "Unqualified (SFP speed exceeded)"},
    {0x2004, "Unqualified part"},
};

// Any other status is formatted as "Unknown Status 0x%x" into statusText.
const NameRow kSfpStatus[] = {{0, "VALID"}, {1, "INVALID"}, {2, "UNSUPPORTED"}, {3, "CHECKSUM FAILED"}};

// The speed bits, fastest first.
const NameRow kSfpSpeeds[] = {{0x40, " 8G"}, {0x10, " 4G"}, {0x04, " 2G"}, {0x01, " 1G"}};

// The set holding only the t64 flavour, for the rows below that only the 64-bit-target driver has.
constexpr FlavourSet kTarget64Flavour = flavourBit(Flavour::t64);

// No row for 5, so state 5 gives the fallback "UNKN". State 3 has an abbreviation here but no full
// name in kEnclStates.
const NameRow kEnclStateAbbrevs[] = {{0, "MIS"}, {1, "OK"}, {2, "DEG"}, {3, "BYP"}, {4, "FAIL"}, {6, "TRANS"}};

// State 3 has no row and reads "Unknown State". States 5 and 6 are named only for flavours in
// kBesideSecondPlatform.
const NameRow kEnclStates[] = {
    {0, "CM ENCL MISSING"}, {1, "CM ENCL OK"},    {2, "CM ENCL DEGRADING"},
    {4, "CM ENCL FAILED"},  {5, "UNKNOWN STATE", kBesideSecondPlatform}, {6, "TRANSITIONING", kBesideSecondPlatform},
};

// Codes 22 to 24 have no abbreviation and read "UNKNOWN". Codes 29 and 30 are abbreviated only for
// flavours in kBesideOlderFirst.
const NameRow kFaultSymptomAbbrevs[] = {
    {0, "NO FLT"},           {1, "COOL FLT"},         {2, "PWR FLT"},         {3, "BAD ADDR"},
    {4, "X-CABLE"},          {5, "NO RESP"},          {6, "BAD RESP"},        {7, "UPSTRM FLT"},
    {8, "WRNG INPORT"},      {9, "BE FLT REC"},       {10, "EXCEED MAX"},     {11, "33V FLT"},
    {12, "25V FLT"},         {13, "DED CMD FAIL"},    {14, "USER IND FLT"},   {15, "BE LOOP MISCAB"},
    {16, "UNSUP ENCL"},      {17, "INVALID SPEED"},   {18, "GEN FLT"},        {19, "LOOP SPD MISMAT"},
    {20, "LCC TYP MISMAT"},  {21, "SPD CHG RET EXD"}, {25, "SFP INVALID INFO"}, {26, "SFP CHKSM FLT"},
    {27, "SFP I2C FLT"},     {28, "SFP UNQUAL FLT"},
    {29, "UNSTABLE ENCL", kBesideOlderFirst}, {30, "POST DETECTED FAULT", kBesideOlderFirst},
};

// Code 39 repeats code 9's text, but only for the t64 flavour; for other flavours it falls back to
// "Unknown Fault Symptom".
const NameRow kFaultSymptoms[] = {
    {0, "CM ENCL SYM NO FAULT"},
    {1, "CM ENCL SYM COOLING FAULT"},
    {2, "CM ENCL SYM POWER FAULT"},
    {3, "CM ENCL SYM BAD ADDR FAULT"},
    {4, "CM ENCL SYM CABLE X FAULT"},
    {5, "CM ENCL SYM NO RESP FAULT"},
    {6, "CM ENCL SYM BAD RESP FAULT"},
    {7, "CM ENCL SYM UPSTREAM FAULT"},
    {8, "CM ENCL SYM WRONG INPUT PORT FAULT"},
    {9, "CM ENCL SYM BE FLT RECOVERY FAULT"},
    {10, "CM ENCL SYM EXCEEDED MAX"},
    {11, "CM ENCL SYM 3.3V FAULT"},
    {12, "CM ENCL SYM 2.5V FAULT"},
    {13, "CM ENCL SYM DED CMD FAILED"},
    {14, "CM ENCL SYM USER INDUCED FAULT"},
    {15, "CM ENCL A AND B LCC BE LOOP INCORRECTLY CABLED"},
    {16, "CM ENCL UNSUPPORTED ENCLOSURE TYPE"},
    {17, "CM ENCL INVALID LINK SPEED"},
    {18, "CM ENCL GENERAL FAULT"},
    {19, "CM ENCL SYM LOOP SPEED MISMATCH", kBesideSecondPlatform},
    {20, "CM ENCL SYM LCC TYPE MISMATCH", kBesideSecondPlatform},
    {21, "CM ENCL SYM SPEED CHANGE RETRIES EXCEEDED", kBesideSecondPlatform},
    {22, "CM ENCL SYM DRIVE TYPE MISMATCH", kBesideSecondPlatform},
    {23, "CM ENCL SYM ENCL TYPE RG TYPE MISMATCH", kBesideSecondPlatform},
    {24, "CM ENCL SYM CHANGING SPEED", kBesideSecondPlatform},
    {25, "CM ENCL SYM SFP INVALID INFO", kBesideSecondPlatform},
    {26, "CM ENCL SYM SFP CHECKSUM ERROR", kBesideSecondPlatform},
    {27, "CM ENCL SYM SFP I2C ERROR", kBesideSecondPlatform},
    {28, "CM ENCL SYM SFP UNQUAL ERROR", kBesideSecondPlatform},
    {29, "CM ENCL SYM UNSTABLE ENCL", kBesideOlderSourceLevel},
    // The 64-bit-target driver's second code of a back-end fault recovery.
    {39, "CM ENCL SYM BE FLT RECOVERY FAULT", kTarget64Flavour},
};

// Type 0 and anything above 5 read "Unknown Encl type".
const NameRow kEnclTypes[] = {
    {1, "Sardel Enclosure"}, {2, "Bremic Enclosure"},   {3, "Traske Enclosure"},
    {4, "Palvo 2G Enclosure"}, {5, "Palvo 4G Enclosure"},
};

// These texts are printed as given, including the trailing spaces after "Palvo".
const NameRow kLccTypes[] = {{0, "Unknown LCC Type"}, {1, "Renk"}, {2, "Dasmir"}, {3, "2G Palvo "}, {4, "4G Palvo "}};

const NameRow kEnclDriveTypes[] = {
    {0, "Unknown Enclosure Drive type"},
    {1, "Fibre Channel drive in Palvo or Bremic Enclosure"},
    {2, "SATA drive in Traske Enclosure"},
    {3, "ATA2 drive on Govar"},
    {4, "Ivrel drive in Palvo Enclosure"},
};

// Rows hold the type's 32-bit pattern, so a negative type matches no row.
const NameRow kPlatformTypes[] = {
    {1, "QR1"},     {2, "QR1 LITE"}, {3, "PERIXA 2"}, {5, "MELDOR"},  {6, "TIRMANO"}, {7, "VASKO"},
    {10, "ORLENA"},
    {13, "GALVEN", kBesideSecondPlatform}, {14, "BROSKAV", kBesideSecondPlatform},
    {15, "KILDEN", kBesideSecondPlatform}, {17, "NUSTRO", kBesideSecondPlatform},
    // Platforms only the 64-bit-target flavour knows.
    {18, "ULTERO", kTarget64Flavour}, {19, "HOLMAR", kTarget64Flavour},
    {20, "FARNIS", kTarget64Flavour}, {21, "ESKOLA", kTarget64Flavour},
};

// Two rows share one text under different values, one per flavour set, so the state value that
// reads "SPS READY" or "SPS FAILED" depends on the target flavour.
const NameRow kSpsStates[] = {
    {0x100202, "SPS READY", kBesideSecondPlatform}, {0x100802, "SPS READY", kSecondPlatform},
    {0x20000, "SPS NOT PRESENT"},
    {0x1010C, "SPS FAILED", kBesideSecondPlatform}, {0x1017C, "SPS FAILED", kSecondPlatform},
};

// Values are single bits, so a caller names a flag word one bit at a time; an unlisted bit gets
// the fallback.
const NameRow kEnvFlags[] = {
    {0x1, "CM ENV DEGRADED OPERATION"}, {0x2, "CM ENV BACK END HELD"}, {0x4, "CM ENV FIRST ENCL INVALID"}};

// Bits 0x100 to 0x400 have no row and read "Unknown Flags".
const NameRow kEnclFlags[] = {
    {0x1, "CM ENCL LOGICAL END"},        {0x2, "CM ENCL NEEDS WRITE"},          {0x4, "CM ENCL DISCOVERY PENDING"},
    {0x8, "CM ENCL INSERT PENDING"},     {0x10, "CM ENCL REMOVE PENDING"},      {0x20, "CM ENCL FLASHING LEDS "},
    {0x40, "CM ENCL DELAYED STATE CHANGE"}, {0x80, "CM ENCL NEEDS LCC READ"},   {0x800, "CM ENCL PHYSICAL END"},
};

// Matches kEnclLedReasons up to bit 0x20. From bit 0x40 on, the two tables name the bits
// differently.
const NameRow kXpeLedReasons[] = {
    {0x1, "Fan Fault"},         {0x2, "Power Supply Fault"},   {0x4, "Peer SP Fault"},
    {0x8, "SPS Fault"},         {0x10, "CMI Fault"},           {0x20, "Resume PROM Fault"},
    {0x40, "xPE Enclosure Fault"}, {0x80, "Management FRU Fault"}, {0x100, "SFP Cable Fault"},
};

// The enclosure table adds bits 0x200 and 0x400, which the xPE table lacks.
const NameRow kEnclLedReasons[] = {
    {0x1, "Fan Fault"},
    {0x2, "Power Supply Fault"},
    {0x4, "Peer SP Fault"},
    {0x8, "SPS Fault"},
    {0x10, "CMI Fault"},
    {0x20, "Resume PROM Fault"},
    {0x40, "VDX Enclosure Fault"},
    {0x80, "MC Cable Fault"},
    {0x100, "Enclosure Drive Fault"},
    {0x200, "LCC-to-LCC Communication Fault"},
    {0x400, "Peer LCC Fault"},
};

// Shared fallback of both fault-LED reason lookups.
constexpr const char* kUnknownReason = "Unknown reason value";

// The enclosure-type line of the LCC read data; the other codes have none.
const NameRow kLccEnclTypeLines[] = {
    {0, "Enclosure Type               :BREMIC\n"},
    {1, "Enclosure Type               :TRASKE\n"},
    {4, "Enclosure Type               :PALVO 2G\n"},
    {5, "Enclosure Type               :PALVO 4G\n"},
};

// The registers of an LCC's debug interface.
const NameRow kLccRegisters[] = {
    {0, "Power Supply A Register "},
    {1, "Power Supply B Register"},
    {2, "Insert 1 Register(Disks 8-14)"},
    {3, "Insert 2 Register(Disks 0-7)"},
};

}  // namespace

// Condition 4 tries the copper range, then kSfpFaults, then formats. Example: subcondition 0x77
// gives "Faulted (unknown reason 0x77)". Other conditions try kSfpConditions, then format;
// condition 9 gives "0x9 - Unknown SFP Condition".
const char* sfp_condition_name(std::uint32_t condition, std::uint32_t subcondition) {
    // Cleared on every call, even when the text returned is a table entry.
    std::memset(conditionText, 0, sizeof conditionText);
    if (condition == kFaulted) {
        if (subcondition >= kCopperFirst && subcondition <= kCopperLast)
            return "Unqualified (should use copper SFP)";
        if (const char* text = nameOf(kSfpFaults, subcondition, nullptr))
            return text;
        msfmt::format(conditionText, sizeof conditionText, "Faulted (unknown reason 0x%x)", subcondition);
        return conditionText;
    }
    if (const char* text = nameOf(kSfpConditions, condition, nullptr))
        return text;
    msfmt::format(conditionText, sizeof conditionText, "0x%x - %s", condition, "Unknown SFP Condition");
    return conditionText;
}

const char* sfp_status_name(std::uint32_t status) {
    std::memset(statusText, 0, sizeof statusText);
    if (const char* text = nameOf(kSfpStatus, status, nullptr))
        return text;
    msfmt::format(statusText, sizeof statusText, "Unknown Status 0x%x", status);
    return statusText;
}

const char* sfp_speed_text(std::uint32_t mask) {
    std::memset(speedText, 0, sizeof speedText);
    // Only the low byte of the mask is shown. Then each named speed bit that is set appends its
    // text, fastest first. Example: mask 0x54 gives "0x54 - 8G 4G 2G". Set bits outside the four
    // named ones add nothing.
    std::size_t used = msfmt::format(speedText, sizeof speedText, "0x%x -", mask & 0xFF);
    for (const NameRow& speed : kSfpSpeeds)
        if (mask & speed.value)
            used += msfmt::format(speedText + used, sizeof speedText - used, "%s", speed.text);
    return speedText;
}

// State 3 gives "BYP" here but "Unknown State" from encl_state_name.
const char* encl_state_abbrev(std::uint32_t state) { return nameOf(kEnclStateAbbrevs, state, "UNKN"); }
const char* encl_state_name(std::uint32_t state) { return nameOf(kEnclStates, state, "Unknown State"); }
const char* encl_fault_symptom_abbrev(std::uint32_t symptom) {
    return nameOf(kFaultSymptomAbbrevs, symptom, "UNKNOWN");
}
const char* encl_fault_symptom_name(std::uint32_t symptom) {
    return nameOf(kFaultSymptoms, symptom, "Unknown Fault Symptom");
}
const char* encl_type_name(std::uint32_t type) { return nameOf(kEnclTypes, type, "Unknown Encl type"); }
const char* lcc_type_name(std::uint32_t type) { return nameOf(kLccTypes, type, "Unknown"); }
const char* encl_drive_type_name(std::uint32_t type) {
    return nameOf(kEnclDriveTypes, type, "Unknown Encl Drive type");
}
// A negative type, as its 32-bit pattern, matches no row and reads "Invalid Platform".
const char* platform_type_name(std::uint32_t type) { return nameOf(kPlatformTypes, type, "Invalid Platform"); }
const char* sps_state_name(std::uint32_t state) { return nameOf(kSpsStates, state, "Unknown State"); }

// Each of these four takes a single bit, not a whole flag word.
const char* env_flag_name(std::uint32_t bit) { return nameOf(kEnvFlags, bit, "Unknown flag value"); }
const char* encl_flag_name(std::uint32_t bit) { return nameOf(kEnclFlags, bit, "Unknown Flags"); }
const char* xpe_fault_led_reason_name(std::uint32_t bit) { return nameOf(kXpeLedReasons, bit, kUnknownReason); }
const char* encl_fault_led_reason_name(std::uint32_t bit) { return nameOf(kEnclLedReasons, bit, kUnknownReason); }

const char* lcc_register_name(std::uint32_t index) { return nameOf(kLccRegisters, index, "Unknown Register"); }
// Returns nullptr for codes without a row, such as 2 and 3, so the caller must test the result
// before printing it.
const char* lcc_encl_type_line(std::uint32_t type) { return nameOf(kLccEnclTypeLines, type, nullptr); }

}  // namespace brendl
