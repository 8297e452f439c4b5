/*
 * Prints a node list one line per shown node: the path of its shown ancestors, its name with any
 * index key in brackets, ": ", its value and, with PF_SHOW_FLAGS, its flag names. PF_SHOW_FLAGS
 * also brings hidden nodes into the listing.
 */
#include "tree_print.h"

#include "settings.h"
#include "tables.h"

#include <vector>

namespace kablo {

namespace {
bool shown(const node* n) { return (printflags & PF_SHOW_FLAGS) || !(n->flags & NF_HIDDEN); }
}  // namespace

void node_print(const node* n, FILE* out)
{
    if (n->index_key)
        std::fprintf(out, "%s[%s]", n->name.c_str(), n->index_key->c_str());
    else
        std::fputs(n->name.c_str(), out);
}

void parent_print(const node* n, FILE* out)
{
    std::vector<const node*> ancestors;
    // Hidden ancestors are left out of the path. With PF_INDENT each shown ancestor becomes two
    // blanks instead, so c under a/b prints "/a/b/c: v" without the flag and "    c: v" with it.
    for (const node* p = n->parent; p; p = p->parent) {
        if (shown(p))
            ancestors.push_back(p);
    }
    bool indent = printflags & PF_INDENT;
    if (!indent)
        std::fputc('/', out);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (indent) {
            std::fputs("  ", out);
        } else {
            node_print(*it, out);
            std::fputc('/', out);
        }
    }
}

void value_print(const node* n, FILE* out)
{
    if (n->value)
        std::fputs(n->value->c_str(), out);
}

void flags_print(const node* n, FILE* out)
{
    if (!n->flags)
        return;
    std::fputs(" { ", out);
    for (const CodeRow& row : code_list(T_FLAG)) {
        // A flag row is named when any of its bits is set in the node's flags.
        if (static_cast<uint32_t>(row.number) & n->flags)
            std::fprintf(out, "%s ", row.text.c_str());
    }
    std::fputc('}', out);
}

void do_print(node* list, FILE* out)
{
    const node* top = list ? list->parent : nullptr;
    for (node* n = list; n; n = next_in_order(n, top)) {
        if (!shown(n))
            continue;
        parent_print(n, out);
        node_print(n, out);
        std::fputs(": ", out);
        value_print(n, out);
        if (printflags & PF_SHOW_FLAGS)
            flags_print(n, out);
        std::fputc('\n', out);
    }
}

}  // namespace kablo
