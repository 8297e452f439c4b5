/*
 * Prints fields of a node tree as "label: value" lines, with label_fill lining each value up at a
 * given column. A field is found by child name, where "." means the node itself. Its key is
 * printed as it stands, looked up in a table, read as a boolean, or gathered from a run of
 * same-named siblings onto one line. Several printers skip an empty key or print a default in its
 * place.
 */
#include "field_printers.h"

#include <cstdlib>
#include <cstring>

namespace kablo {

namespace {

const char* or_empty(const char* s) { return s ? s : ""; }

// "." is the node itself; any other name a child, found below hidden children too.
const node* pick(const node* n, const char* name)
{
    if (name && std::strcmp(name, ".") == 0)
        return n;
    return node_find_child(n, name);
}

// An empty label gets a blank in place of the colon, so the value still starts at the column.
void print_labelled(FILE* out, const char* label, int column, const char* value)
{
    label = or_empty(label);
    std::fprintf(out, "%s%c%*s%s\n", label, *label ? ':' : ' ', label_fill(label, column), "", value);
}

// The text of one item, or null for an item that is passed over.
using item_text = const char* (*)(const node* item, const char* name2, TableId table);

// Items: the child `name` and its following siblings of that name.
void print_items(FILE* out, const node* n, const char* name, const char* name2, const char* label, int column,
                 TableId table, item_text text_of)
{
    if (!n)
        return;
    // The label goes before the first item only; without one every item is " text".
    const char* pending = label;
    // A null text passes the item over without using up the label, so the label goes before the
    // first item that prints.
    for (const node* item = pick(n, name); item; item = node_find_peer(item, name)) {
        const char* text = text_of(item, name2, table);
        if (!text)
            continue;
        if (pending)
            std::fprintf(out, "%s:%*s%s", pending, label_fill(pending, column), "", text);
        else
            std::fprintf(out, " %s", text);
        pending = nullptr;
    }
    if (!pending)
        std::fputc('\n', out);
}

}  // namespace

// Example, column 10: "Size" gives 10-4-1 = 5, so "Size:" plus 5 blanks puts the value at column
// 10. A 9-letter label gives 0, which is raised to 1, and "Description" gives -2, printed as 2
// blanks.
int label_fill(const char* label, int column)
{
    int w = column - static_cast<int>(std::strlen(or_empty(label))) - 1;
    if (w == 0)
        return 1;
    return std::abs(w);
}

void string_print(FILE* out, const node*, const char* label, int column, const char* text)
{
    if (text)
        print_labelled(out, label, column, text);
}

void child_print_nested(FILE* out, const node* n, const char* name1, const char* name2, const char* label,
                        int column)
{
    // Without name1 the search for name2 starts at n itself, and without name2 nothing is printed.
    const node* p = name1 ? pick(n, name1) : n;
    if (!p || !name2)
        return;
    p = pick(p, name2);
    if (p)
        print_labelled(out, label, column, node_key(p));
}

void child_print_decode_dflt(FILE* out, const node* n, const char* name, const char* label, int column,
                             TableId table, const char* dflt)
{
    const char* key = node_key(pick(n, name));
    if (!*key)
        return;
    // Unlike print_labelled, this writes a colon even after an empty label.
    std::fprintf(out, "%s:%*s%s\n", or_empty(label), label_fill(label, column), "",
                 or_empty(get_tag_default(key, table, dflt)));
}

void child_print_list_decode(FILE* out, const node* n, const char* name, const char* label, int column,
                             TableId table)
{
    print_items(out, n, name, nullptr, label, column, table, [](const node* item, const char*, TableId t) {
        const char* key = node_key(item);
        return *key ? get_tag_default(key, t, "") : nullptr;
    });
}

void child_print_nested_list(FILE* out, const node* n, const char* name, const char* name2, const char* label,
                             int column)
{
    // The table argument goes unused here. Each item's text is its own key, or the key of its
    // child named by name2 when one is given.
    print_items(out, n, name, name2, label, column, T_TABLE_COUNT, [](const node* item, const char* sub, TableId) {
        const char* key = node_key(sub ? node_find_child(item, sub) : item);
        return *key ? key : nullptr;
    });
}

void child_print_boolean_dflt(FILE* out, const node* n, const char* name, const char* label, int column,
                              const char* truetext, const char* falsetext, const char* dflt)
{
    const char* key = node_key(pick(n, name));
    // A missing or empty key takes dflt, and a null dflt prints nothing.
    const char* value = !*key ? dflt : decode_boolean(key) ? truetext : falsetext;
    if (value)
        std::fprintf(out, "%s:%*s%s\n", or_empty(label), label_fill(label, column), "", value);
}

}  // namespace kablo
