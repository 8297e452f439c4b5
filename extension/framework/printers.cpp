#include "framework/printers.h"

#include "framework/output.h"

namespace brendl {

void printIndentedText(std::uint32_t indent, const char* text) {
    // One Output call per blank, as the views have always printed their indents.
    for (std::uint32_t i = 0; i < indent; ++i)
        out(" ");
    out("%s\n", text ? text : "");
}

void printFlagBits(std::uint32_t indent, FlagNameFn nameFn, std::uint32_t flags) {
    for (int bit = 31; bit >= 0; --bit) {
        std::uint32_t mask = 1u << bit;
        if (flags & mask)
            printIndentedText(indent, nameFn(mask));
    }
}

void printIndentedName(std::uint32_t indent, FlagNameFn nameFn, std::uint32_t value) {
    printIndentedText(indent, nameFn(value));
}

}  // namespace brendl
