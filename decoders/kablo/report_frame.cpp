/*
 * Drives a report from its number to printed text. print_report writes the heading looked up in
 * T_REPORTHEAD, then do_report walks the nodes from the root and hands each NF_REPORT-flagged node
 * to node_report. node_report checks the node's report flag, finds the body with that number and
 * checks that the SPs it needs exist. The body then either runs its custom function or prints its
 * line table through print_line, with each row reading from the node or from an SP node chosen by
 * source_node. A 0 result, from a missing SP or a custom body, stops the walk.
 */
#include "report_frame.h"

#include "field_printers.h"
#include "report_format.h"
#include "report_lists.h"
#include "report_sp.h"
#include "text.h"
#include "tokenizer.h"

namespace kablo {

namespace {

const char* fixed_value(const ReportCall& call, const LineSpec& l)
{
    // A computed value wins outright. Otherwise the element text is decoded through its table
    // unless table equals T_TABLE_COUNT, with an empty default. The yes/no mapping applies last,
    // to the decoded text.
    if (l.value)
        return l.value(call);
    const char* v = child_value(source_node(call, l.from), l.name);
    if (l.table != T_TABLE_COUNT)
        v = get_tag_default(v, l.table, l.dflt ? l.dflt : "");
    if (l.yes)
        v = decode_boolean(v) ? l.yes : l.no;
    return txt(v);
}

void print_line(const ReportCall& call, const LineSpec& l)
{
    FILE* out = call.out;
    // The source node is resolved once per row, even for kinds such as placeholder that never use
    // it.
    const node* src = source_node(call, l.from);
    switch (l.kind) {
    case LineKind::fixed: std::fprintf(out, "%-*s%s\n", l.column, txt(l.label), fixed_value(call, l)); break;
    case LineKind::placeholder: std::fprintf(out, "%-*sxxx\n", l.column, txt(l.label)); break;
    case LineKind::printline: printline(out, l.label, fixed_value(call, l)); break;
    case LineKind::nested: child_print_nested(out, src, l.name, l.name2, l.label, l.column); break;
    case LineKind::decode: child_print_decode_dflt(out, src, l.name, l.label, l.column, l.table, l.dflt); break;
    case LineKind::boolean:
        child_print_boolean_dflt(out, src, l.name, l.label, l.column, l.yes, l.no, l.dflt);
        break;
    case LineKind::timestamp: child_print_timestamp(out, src, l.name, l.label, l.column); break;
    case LineKind::string: string_print(out, src, l.label, l.column, l.value ? l.value(call) : nullptr); break;
    case LineKind::nested_list:
        child_print_nested_list(out, node_find_child(src, l.name), l.name2, l.name3, l.label, l.column);
        break;
    case LineKind::list_decode:
        child_print_list_decode(out, node_find_child(src, l.name), l.name2, l.label, l.column, l.table);
        break;
    case LineKind::lun_list: lun_list_report(out, src, l.name, l.name2, l.label, l.column); break;
    case LineKind::disk_list: disk_list_report(out, src, l.column); break;
    }
}

bool sp_present(SpNeed needs)
{
    switch (needs) {
    case SpNeed::none: return true;
    case SpNeed::own: return get_sp(my_spid()) != nullptr;
    case SpNeed::own_and_peer: return get_sp(my_spid()) && get_sp(peer_spid());
    }
    return true;
}

}  // namespace

const node* source_node(const ReportCall& call, Source from)
{
    switch (from) {
    case Source::node: return call.n;
    case Source::own_sp: return get_sp(my_spid());
    case Source::peer_sp: return get_sp(peer_spid());
    case Source::sp_a: return get_sp("A");
    case Source::sp_b: return get_sp("B");
    }
    return nullptr;
}

void print_lines(const ReportCall& call, std::span<const LineSpec> lines)
{
    for (const LineSpec& l : lines)
        print_line(call, l);
}

int no_originating_sp(FILE* out)
{
    std::fputs("Cannot determine originating SP.\n\n", out);
    return 0;
}

void dashes(char ch, FILE* out)
{
    for (int i = 0; i < 80; ++i)
        std::fputc(ch, out);
    std::fputc('\n', out);
}

void startheader(const char* heading, FILE* out)
{
    dashes('*', out);
    std::fprintf(out, "Zarlcmd %s\n", txt(heading));
    dashes('-', out);
}

void endheader(FILE* out) { dashes('-', out); }

int node_report(const node* n, FILE* out, uint32_t number, std::span<const ReportBody> bodies)
{
    uint32_t word = number >> 28;
    // The top four bits select the report word and the low 28 bits select the flag, so 0x30000008
    // needs bit 0x8 of report_words[3]. A null node, a node without the flag, or a word index at
    // or past REPORT_WORDS is skipped with 1, so the walk continues.
    if (!n || word >= REPORT_WORDS || !(number & 0x0fffffffu & n->report_words[word]))
        return 1;
    for (const ReportBody& body : bodies) {
        if (body.number != number)
            continue;
        if (!sp_present(body.needs))
            return no_originating_sp(out);
        ReportCall call{out, n, number};
        if (body.custom)
            return body.custom(call);
        // Table bodies get one blank line after their rows; custom bodies print their own.
        print_lines(call, body.lines);
        std::fputc('\n', out);
        return 1;
    }
    // A flagged node whose number has no body prints nothing and still returns 1.
    return 1;
}

int do_report(const node* first, FILE* out, uint32_t number, std::span<const ReportBody> bodies)
{
    // first's parent is passed to next_in_order as the bound of the walk.
    const node* top = first ? first->parent : nullptr;
    for (const node* n = first; n; n = next_in_order(n, top)) {
        if ((n->flags & NF_REPORT) && !node_report(n, out, number, bodies))
            return 0;
    }
    return 1;
}

void print_report(uint32_t number, FILE* out, std::span<const ReportBody> bodies)
{
    startheader(txtlist_find_value(T_REPORTHEAD, static_cast<int32_t>(number)), out);
    // The walk's result is ignored, so the closing dashes still print after a missing-SP stop.
    do_report(node_root, out, number, bodies);
    endheader(out);
}

}  // namespace kablo
