// Argument readers shared by both forms of the bind-driver views.
#include "lu_raid/bd_args.h"

#include "framework/abort.h"
#include "framework/args.h"
#include "framework/output.h"

#include <cstring>

namespace brendl {
namespace {

constexpr std::size_t kTokenRoom = 128;  // the argument text is cut to 127 characters
constexpr const char* kSeparators = " \t\n";

}  // namespace

bool bd_unit_and_value(const char* args, std::uint32_t& unit, std::uint64_t& value) {
    char text[kTokenRoom];
    // strtok_r writes into the text it splits, so the arguments are copied first. strncpy leaves
    // the copy unterminated when args has 127 or more characters, which the next line covers.
    std::strncpy(text, args, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    char* save = nullptr;
    char* first = strtok_r(text, kSeparators, &save);
    // Anything after the second token is ignored. With "7 0x20 9", the unit comes from "7" and the
    // value from "0x20".
    char* second = first ? strtok_r(nullptr, kSeparators, &save) : nullptr;
    if (second == nullptr)
        return false;
    unit = static_cast<std::uint32_t>(parseValue64(first));
    value = parseValue64(second);
    return true;
}

bool bd_freed_filters(const char* args, std::uint64_t& lba, std::uint32_t& requestId) {
    char tokens[kTokenRoom];
    std::strncpy(tokens, args, sizeof tokens - 1);
    tokens[sizeof tokens - 1] = '\0';
    char* save = nullptr;
    for (char* option = strtok_r(tokens, kSeparators, &save); option; option = strtok_r(nullptr, kSeparators, &save)) {
        // The value is simply the next token, even one that starts with a dash, so "-lba -rid"
        // takes "-rid" as the LBA's text.
        char* value = strtok_r(nullptr, kSeparators, &save);
        if (abortRequested())
            return false;
        // Only the first four characters are compared, so an option such as "-lbafoo" is taken as
        // -lba.
        if (std::strncmp(option, "-lba", 4) == 0 && value) {
            lba = parseValue64(value);
            out("Only printing requests for lba 0x%I64x\n", lba);
        } else if (std::strncmp(option, "-rid", 4) == 0 && value) {
            requestId = static_cast<std::uint32_t>(parseValue64(value));
            out("Only printing requests with request ID 0x%x\n", requestId);
        } else {
            out("Invalid argument -%s %s.  Supported arguments are:\n", option, value ? value : "");
            out("   -lba <LBA>\n");
            out("   -rid <Request ID>\n");
            return false;
        }
    }
    // With no options at all, both filters keep whatever the caller put in them.
    return true;
}

}  // namespace brendl
