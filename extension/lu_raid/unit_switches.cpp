// The switches the unit summaries of every flavour share, and their host-attribute filter.
#include "lu_raid/unit_listing.h"

#include "framework/output.h"

namespace brendl {
namespace {

// With either -s or -f given, a unit that has the general bit is never listed.
constexpr std::uint32_t kLuGeneral = 0x100000, kLuSpOnly = 0x200000, kLuDravelOnly = 0x400000;

}  // namespace

bool UnitFilter::passes(std::uint32_t attributes) const {
    if (!spOnly && !driverOnly)
        return true;
    if (attributes & kLuGeneral)
        return false;
    if (spOnly && driverOnly)
        return true;
    // Example with spOnly alone: attributes 0x200000 pass and 0x400000 fail. With both switches
    // set, every unit that is not general passes.
    return (attributes & (spOnly ? kLuSpOnly : kLuDravelOnly)) != 0;
}

bool parseUnitSwitchesUpTo(std::string_view text, const char* command, const char* usage, std::uint32_t lastGroup,
                           UnitSwitches& o, const OwnSwitch& own) {
    auto invalid = [&] {
        out("%s: Invalid switch.\n", command);
        out(usage, command);
        return false;
    };
    // Through previous, an "a" or "b" counts as the SP letter only right after -sp, and a number
    // counts as the group only right after -rg. In any other place the token goes to own, and own
    // rejecting it makes the whole parse fail.
    std::string_view previous;
    while (true) {
        std::size_t begin = text.find_first_not_of(" \t");
        if (begin == std::string_view::npos)
            return true;
        text.remove_prefix(begin);
        std::string_view token = text.substr(0, text.find_first_of(" \t"));
        text.remove_prefix(token.size());
        if (token == "-s") {
            o.filter.spOnly = true;
        } else if (token == "-f") {
            o.filter.driverOnly = true;
        } else if (token == "-sp") {
            o.bySp = true;
        } else if (previous == "-sp" && (token == "a" || token == "b")) {
            o.spLetter = token[0];
        } else if (token == "-rg") {
            o.byGroup = true;
        } else if (previous == "-rg" && token[0] >= '0' && token[0] <= '9') {
            std::uint64_t group = 0;
            // Reading stops at the first non-digit, so "12x" reads 12. Adding digits also stops
            // once the value is past lastGroup, so a long number cannot overflow. Example with
            // lastGroup 31: "123" reads 1, then 12, then 123, which is rejected.
            for (char c : token) {
                if (c < '0' || c > '9' || group > lastGroup)
                    break;
                group = group * 10 + static_cast<std::uint32_t>(c - '0');
            }
            // The group table ends at lastGroup.
            if (group > lastGroup)
                return invalid();
            // -rg N narrows the range to group N; -rg without a number keeps the caller's default
            // range.
            o.first = o.last = static_cast<std::uint32_t>(group);
        } else if (token == "-c") {
            o.count = true;
        } else if (!own(token)) {
            return invalid();
        }
        previous = token;
    }
}

}  // namespace brendl
