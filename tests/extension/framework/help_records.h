// The framework's help records as the users' documentation gives them, in table order.
#pragma once

#include <string>

namespace helptext {

inline const std::string help =
    "!help [COMMAND[*]]\n"
    "  !help = Display Help information for all BRENDL debugger extensions\n"
    "  !help COMMAND = Display help information for specified COMMAND\n"
    "  !help COMMAND* = Display help for all commands beginning with COMMAND\n"
    "  !help -l = Display the list of available brendl commands\n";
inline const std::string autodiospace =
    "!autodiospace <IO space address> <# of bytes (1,2 or 4)>\n"
    "    Display data at specified I/O address space address. This\n"
    "    routine uses address 0xcf8 & 0xcfc to access I/O address space.\n";
inline const std::string autowiospace =
    "!autowiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n"
    "  Display data at specified I/O address space address.  This\n"
    "  routine uses address 0xcf8 & 0xcfc to access I/O address space.\n";
inline const std::string diospace =
    "!diospace <IO space address> <# of bytes (1,2 or 4)>\n"
    "  Display data at specified I/O address space address.\n";
inline const std::string dphysical =
    "!dphysical <physical address> <# of bytes (520 max)> <output size 1|2|4>\n"
    "  Display data at specified physical address space address.\n";
inline const std::string redirect =
    "!redirect [file.txt]\n"
    "  Redirect debugger output to file.txt,\n"
    "  or close and revert to screen display.\n";
inline const std::string setpanic =
    "!setpanic\n"
    "  Prime system to panic\n"
    "  You must execute '.write_enable' for this command to work.\n";
inline const std::string what =
    "!what <pointer>\n"
    "  Convert address to nearest identifier\n";
inline const std::string wiospace =
    "!wiospace <IO space address> <# of bytes (1,2 or 4)> <value>\n"
    "  Write data at specified I/O address space address.\n";
inline const std::string wphysical =
    "!wphysical <physical address> <output size 1|2|4> <value to write>\n"
    "  Write data at specified physical address space address.\n";

// Each record as !help prints it.
inline std::string shown(const std::string& record) { return record + "\n"; }

}  // namespace helptext
