/*
 * Runs the tree passes that the data file's filter rules drive. do_filter applies every rule once
 * to each unvisited node. That sets flags, renames nodes and re-parents embedded children, and it
 * records report bits, marker words, index positions and hash entries. do_mark and do_index then
 * read what it recorded, so they find nothing until it has run. do_mark keeps marked nodes in the
 * shared marker pointers and sets spid_marker; do_index builds index keys and lifts key-child
 * values onto their parents. markers_clear resets the pointers.
 */
#include "passes.h"

#include "hash_tables.h"
#include "settings.h"
#include "tables.h"

#include <cctype>
#include <cstdio>

namespace kablo {

// Set by do_mark to the last node in walk order that carries each marker; null until then and
// after markers_clear.
node* logicals_marker = nullptr;
node* physicals_marker = nullptr;
node* ioport_marker = nullptr;

namespace {

// Walks up from n matching the rule's components; returns the node that matched the first one.
const node* match_path(const node* n, const filter& rule)
{
    // Hidden nodes, and rules with no path components, never match.
    if (!n || (n->flags & NF_HIDDEN) || rule.path.empty())
        return nullptr;
    const node* at = n;
    for (size_t i = 0;; ++i) {
        // Component 0 is compared with n itself and each later component with the next visible
        // ancestor; the node matched by the final component is returned. Example: path {"Disk",
        // "Disks"} matches a Disk whose nearest visible parent is Disks, and returns that Disks
        // node.
        if (at->name != rule.path[i])
            return nullptr;
        if (i + 1 == rule.path.size())
            return at;
        at = node_parent(at);
        if (!at)
            return nullptr;
    }
}

// The child named by the rule gets the next index position and is hidden. With two index rules,
// Bus then Slot, Bus gets 0 and Slot gets 1, and n's index_count ends at 2 for do_index.
void apply_index(node* n, const filter& rule)
{
    node* c = node_find_child(n, rule.text.c_str());
    if (!c)
        return;
    c->index_pos = n->index_count++;
    c->flags |= NF_HIDDEN;
}

// Hides the child and marks it so that do_index moves its value onto n.
void apply_key(node* n, const filter& rule)
{
    node* c = node_find_child(n, rule.text.c_str());
    if (c)
        c->flags |= NF_HIDDEN | NF_KEY_CHILD;
}

// The embedded child takes the node's other children and becomes its only child.
void apply_embed(node* n, const filter& rule)
{
    node* c = node_find_child(n, rule.text.c_str());
    // Nothing is moved unless c was actually unlinked, so c is never among the children handed to
    // it.
    if (!c || !node_extract_child(c))
        return;
    // After the unlink, n's remaining children move under c, and c is appended as n's sole child.
    node* rest = n->child;
    n->child = nullptr;
    node_add_children(c, rest);
    node_add_children(n, c);
    c->flags |= NF_EMBEDDED;
}

void apply_hide(node* n, const filter& rule)
{
    // Without text, every matching node is hidden; with text, only a node whose value equals it is
    // hidden, and an absent value compares as "".
    if (!rule.has_text || rule.text == node_value(n))
        n->flags |= NF_HIDDEN;
}

// Later rules in the same pass compare against the new name.
void apply_rename(node* n, const filter& rule) { n->name = rule.text; }

// Every T_REPORTNAME row with the rule's text contributes. The top four bits of its number pick
// the report word and the low 28 bits are ORed in. Example: 0x20000040 sets bit 0x40 of word 2.
void apply_report(node* n, const filter& rule)
{
    for (const CodeRow& row : code_list(T_REPORTNAME)) {
        if (row.text != rule.text)
            continue;
        uint32_t number = static_cast<uint32_t>(row.number);
        uint32_t word = number >> 28;
        if (word >= REPORT_WORDS)
            continue;  // no report word holds it
        n->report_words[word] |= number & 0x0fffffffu;
        n->flags |= NF_REPORT;
    }
}

// The numbers of all matching T_MARKER rows are ORed together into the node's marker word.
void apply_marker(node* n, const filter& rule)
{
    for (const CodeRow& row : code_list(T_MARKER)) {
        if (row.text == rule.text)
            n->marker_word |= static_cast<uint32_t>(row.number);
    }
}

// The key is the key of the child named by the rule, or the node's own key for "."; the node is
// filed under that key in the rule's table.
void apply_hash(node* n, const filter& rule)
{
    const char* k = child_value(n, rule.text.c_str());
    hash_add(hash_table_at(rule.hash_table), k, n);
    if (debugf & DBG_HASH_RULE) {
        std::fprintf(std_streams.out, "DEBUG: hash_create[%d]: %s -> ", rule.hash_table, k);
        node_dump(n);
        std::fprintf(std_streams.out, "\n");
    }
}

// Handler for each rule kind; select has no entry because apply_rule handles it.
const struct {
    RuleKind kind;
    void (*apply)(node*, const filter&);
} actions[] = {
    {RuleKind::index, apply_index},   {RuleKind::key, apply_key},       {RuleKind::embed, apply_embed},
    {RuleKind::hide, apply_hide},     {RuleKind::rename, apply_rename}, {RuleKind::report, apply_report},
    {RuleKind::marker, apply_marker}, {RuleKind::hash, apply_hash},
};

void apply_rule(node* n, const filter& rule)
{
    // Select rules need the matched path to end at a root node, and they mark n NF_SELECTED. Other
    // rules run the handler for their kind when the path matches.
    if (rule.kind == RuleKind::select) {
        if (filter_matchstart(n, rule))
            n->flags |= NF_SELECTED;
        return;
    }
    if (!filter_match(n, rule))
        return;
    for (const auto& a : actions) {
        if (a.kind == rule.kind)
            a.apply(n, rule);
    }
}

// The caller ensures the value is non-empty. An "sp" prefix in either case is skipped: "spA" and
// "a" both give 'A', and a bare "sp" gives '\0'.
void mark_sp(const node* n)
{
    const std::string& v = *n->value;
    char id = v[0];
    if (v.size() >= 2 && std::tolower(static_cast<unsigned char>(v[0])) == 's' &&
        std::tolower(static_cast<unsigned char>(v[1])) == 'p')
        id = v.size() > 2 ? v[2] : '\0';
    spid_marker = static_cast<char>(std::toupper(static_cast<unsigned char>(id)));
}

}  // namespace

int filter_match(const node* n, const filter& rule) { return match_path(n, rule) != nullptr; }

// The topmost matched node must have no parent at all, hidden or not.
int filter_matchstart(const node* n, const filter& rule)
{
    const node* first = match_path(n, rule);
    return first && !first->parent;
}

void do_filter(node* list)
{
    // Stopping at the list's parent keeps the walk inside the list and its subtrees.
    const node* top = list ? list->parent : nullptr;
    for (node* n = list; n;) {
        // The whole subtree of a visited node is skipped, not just the node.
        if (n->flags & NF_VISITED) {
            n = next_in_order(n, top, false);
            continue;
        }
        // All rules finish on a node before the walk moves on, so the next step follows any
        // children an embed rule has just rearranged.
        for (const filter& rule : filters)
            apply_rule(n, rule);
        n->flags |= NF_VISITED;
        n = next_in_order(n, top);
    }
}

void do_mark(node* list)
{
    const node* top = list ? list->parent : nullptr;
    for (node* n = list; n; n = next_in_order(n, top)) {
        // The marker word must equal one constant exactly; other values are ignored.
        switch (n->marker_word) {
        case MARK_SP:
            if (n->value && !n->value->empty())
                mark_sp(n);
            break;
        case MARK_IOPORTS: ioport_marker = n; break;
        case MARK_PHYSICALS: physicals_marker = n; break;
        case MARK_LOGICALS: logicals_marker = n; break;
        default: break;
        }
    }
}

void do_index(node* list)
{
    const node* top = list ? list->parent : nullptr;
    for (node* n = list; n; n = next_in_order(n, top)) {
        if (n->index_count > 0 && !(n->flags & NF_HIDDEN)) {
            std::string key;
            bool first = true;
            // Values are joined with '.' in position order, and children without a value are
            // skipped. Example: Bus "0" at position 0, Enclosure "1" at 1 and Slot "5" at 2 give
            // "0.1.5".
            for (int32_t pos = 0; pos < n->index_count; ++pos) {
                for (const node* c = n->child; c; c = c->next) {
                    if (c->index_pos != pos || !c->value)
                        continue;
                    if (!first)
                        key += '.';
                    key += *c->value;
                    first = false;
                }
            }
            n->index_key = key;
        }
        // A key child's value replaces any value its parent had, and node_key then uses it as the
        // parent's key.
        if ((n->flags & NF_KEY_CHILD) && n->parent) {
            n->parent->value = std::move(n->value);
            // Moving out of an optional leaves it engaged with an emptied string, so it is reset
            // explicitly.
            n->value.reset();
        }
    }
}

// Returns every marker pointer to null.
void markers_clear()
{
    logicals_marker = nullptr;
    physicals_marker = nullptr;
    ioport_marker = nullptr;
}

}  // namespace kablo
