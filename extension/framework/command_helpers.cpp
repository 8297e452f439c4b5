/*
 * Handles chores many commands share: finding a command's help record by its first word, printing
 * switch-parser errors with usage, writing target memory with a failure line, and range-checking
 * typed numbers. Usage and switch reports both go through helpRecordOf, which scans the flavour's
 * help table on each call.
 */
#include "framework/command_helpers.h"

#include "framework/args.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"

#include <cstring>

namespace brendl {
namespace {

// The record's first word is the command: "!name" followed by a blank, a tab, a line end or the end.
bool recordOf(const char* record, const char* command) {
    std::size_t n = std::strlen(command);
    if (record[0] != '!' || std::strncmp(record + 1, command, n) != 0)
        return false;
    // The character after the name must end the word, so "!helpx" is not taken as the record of
    // "help".
    char after = record[1 + n];
    return after == '\0' || after == ' ' || after == '\t' || after == '\n';
}

}  // namespace

const char* helpRecordOf(const char* command) {
    for (const char* record : helpTable())
        if (recordOf(record, command))
            return record;
    return nullptr;
}

void printUsage(const char* command) {
    if (const char* record = helpRecordOf(command))
        out("%s\n", record);
}

void reportSwitch(int result, const char* command) {
    switch (result) {
    case ':':
        out("Missing value for switch -%c:\n", static_cast<int>(optLetter));
        break;
    case '?':
        printUnknownSwitch(optLetter);
        break;
    // Results that the switch rules don't expect get their line but no usage after it.
    default:
        out("Unexpected return value from strOpt() -- 0x%08X\n", static_cast<unsigned>(result));
        return;
    }
    if (command)
        printUsage(command);
}

void printUnknownSwitch(char letter) {
    // The letter as a text of its own, so that no letter prints as nothing.
    const char shown[2] = {letter, '\0'};
    out("Unknown switch: '-%s' (0%02o)\n", shown, static_cast<unsigned>(static_cast<unsigned char>(letter)));
}

bool checkedWrite(std::uint64_t address, const void* data, std::uint32_t size, const char* name) {
    std::uint32_t written = 0;
    // A short write counts as a failure even when the callback reports success.
    if (host::writeMemory(address, data, size, &written) && written == size)
        return true;
    host::printWriteFailed(name, address);
    return false;
}

bool checkNumber(const char* name, std::int64_t value, std::int32_t low, std::int32_t high) {
    // An unsigned reading of 0xFFFFFFFF arrives as 4294967295, so with bounds 0 and 7 it fails
    // instead of passing as -1.
    if (value >= low && value <= high)
        return true;
    out("Enter a value for %s between %d and %d\n", name, low, high);
    return false;
}

}  // namespace brendl
