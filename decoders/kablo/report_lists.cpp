/*
 * Prints the disk list and logical-unit list lines of the reports, each starting with a label
 * padded out to a column. disk_list_report prints the converted key of each Disk under the node's
 * Disks child. lun_list_report looks up each listed item in the logical-unit hash table and prints
 * that entry's Number.
 */
#include "report_lists.h"

#include "disk_address.h"
#include "hash_tables.h"

#include <cstdlib>
#include <cstring>

namespace kablo {

void disk_list_report(FILE* out, const node* n, int column)
{
    static const char first_label[] = "List of disks:";
    const node* list = node_find_child(n, "Disks");
    // Only the first Disk line carries the label; later lines get an empty label, so their values
    // line up under the first.
    const char* label = first_label;
    for (const node* d = list ? list->child : nullptr; d; d = d->next) {
        if (d->name != "Disk")
            continue;
        // The label, the blanks and one space together fill the column. For example, column 20
        // with the 14-character label gives 5 blanks, and an empty label gives 19, so the value
        // starts at position 21 either way.
        int blanks = std::abs(column - static_cast<int>(std::strlen(label)) - 1);
        std::fprintf(out, "%s%*s %s\n", label, blanks, "", idx2cfg(dot2idx(node_key(d))));
        label = "";
    }
    // Comparing the pointer shows that no Disk was printed, so the label stands alone on its line.
    if (label == first_label)
        std::fprintf(out, "%s\n", first_label);
}

void lun_list_report(FILE* out, const node* n, const char* list, const char* item, const char* label, int column)
{
    if (!n)
        return;
    const node* first = node_find_child(node_find_child(n, list), item);
    if (!first) {
        std::fprintf(out, "%s\n", label ? label : "");
        return;
    }
    if (label) {
        // Two is taken off for the colon and for the space printed before each value. For example,
        // column 20 with "LUNs" gives 14 blanks. A result of 0 is widened to 1.
        int blanks = column - static_cast<int>(std::strlen(label)) - 2;
        std::fprintf(out, "%s:%*s", label, blanks == 0 ? 1 : std::abs(blanks), "");
    }
    for (const node* i = first; i; i = node_find_peer(i, item))
        std::fprintf(out, " %s", child_value(hash_find(HASH_LUNS, node_key(i)), "Number"));
    std::fputc('\n', out);
}

}  // namespace kablo
