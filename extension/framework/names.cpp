/*
 * Finds display names by a linear scan of a name table, taking the first row whose value matches
 * and whose flavours include the one in force.
 */
#include "framework/names.h"

namespace brendl {

const char* nameOf(std::span<const NameRow> rows, std::uint32_t value, const char* unknown) {
    for (const NameRow& row : rows)
        if (row.value == value && inFlavours(row.flavours))
            return row.text;
    return unknown;
}

}  // namespace brendl
