// Builders for the rows of the report line tables, one per line kind, so that a body reads as a
// list of labels, columns and element names.
#pragma once

#include "report_frame.h"

#include <span>

namespace kablo {

using ValueFn = const char* (*)(const ReportCall&);

// Lines read from another node than the flagged one (a hash-table entry, a sub-element).
inline void print_lines_of(const ReportCall& call, const node* from, std::span<const LineSpec> lines)
{
    print_lines(ReportCall{call.out, from, call.number}, lines);
}

// Each item `item` of n (of n's child `list` when one is named), in order.
template <typename Fn>
void for_each_item(const node* n, const char* list, const char* item, Fn fn)
{
    const node* from = list ? node_find_child(n, list) : n;
    for (const node* i = node_find_child(from, item); i; i = node_find_peer(i, item))
        fn(i);
}

namespace line {

// Label padded to the column, then the child's key (or the key decoded, or a yes/no text).
constexpr LineSpec fixed(const char* label, int column, const char* name, Source from = Source::node)
{
    return {.kind = LineKind::fixed, .label = label, .column = column, .from = from, .name = name};
}

constexpr LineSpec fixed_decoded(const char* label, int column, const char* name, TableId table,
                                 Source from = Source::node)
{
    return {.kind = LineKind::fixed, .label = label, .column = column, .from = from, .name = name, .table = table};
}

constexpr LineSpec fixed_yes_no(const char* label, int column, const char* name, const char* yes, const char* no,
                                Source from = Source::node)
{
    return {.kind = LineKind::fixed, .label = label, .column = column, .from = from, .name = name, .yes = yes,
            .no = no};
}

constexpr LineSpec computed(const char* label, int column, ValueFn value)
{
    return {.kind = LineKind::fixed, .label = label, .column = column, .value = value};
}

// A field the dump never carries.
constexpr LineSpec xxx(const char* label, int column)
{
    return {.kind = LineKind::placeholder, .label = label, .column = column};
}

// Label left-justified in 31 columns.
constexpr LineSpec print(const char* label, ValueFn value)
{
    return {.kind = LineKind::printline, .label = label, .value = value};
}

// "label:" and the key of child `name` (of its child `sub` when given); no line without the child.
constexpr LineSpec nested(const char* label, int column, const char* name, const char* sub = nullptr,
                          Source from = Source::node)
{
    return {.kind = LineKind::nested, .label = label, .column = column, .from = from, .name = sub ? name : nullptr,
            .name2 = sub ? sub : name};
}

constexpr LineSpec decode(const char* label, int column, const char* name, TableId table, const char* dflt = "",
                          Source from = Source::node)
{
    return {.kind = LineKind::decode, .label = label, .column = column, .from = from, .name = name, .table = table,
            .dflt = dflt};
}

constexpr LineSpec boolean(const char* label, int column, const char* name, const char* yes, const char* no,
                           const char* absent = nullptr, Source from = Source::node)
{
    return {.kind = LineKind::boolean, .label = label, .column = column, .from = from, .name = name, .yes = yes,
            .no = no, .dflt = absent};
}

constexpr LineSpec stamp(const char* label, int column, const char* name)
{
    return {.kind = LineKind::timestamp, .label = label, .column = column, .name = name};
}

// "label:" and a computed text; no line when the text is null.
constexpr LineSpec text(const char* label, int column, ValueFn value)
{
    return {.kind = LineKind::string, .label = label, .column = column, .value = value};
}

// The items `item` of list element `list` on one line: each its `sub` child's key, or its own key.
constexpr LineSpec items(const char* label, int column, const char* list, const char* item, const char* sub = nullptr)
{
    return {.kind = LineKind::nested_list, .label = label, .column = column, .name = list, .name2 = item,
            .name3 = sub};
}

constexpr LineSpec items_decoded(const char* label, int column, const char* list, const char* item, TableId table)
{
    return {.kind = LineKind::list_decode, .label = label, .column = column, .name = list, .name2 = item,
            .table = table};
}

// Logical-unit numbers of the listed items, through the logical-unit hash table.
constexpr LineSpec luns(const char* label, int column, const char* list, const char* item)
{
    return {.kind = LineKind::lun_list, .label = label, .column = column, .name = list, .name2 = item};
}

constexpr LineSpec disks(int column)
{
    return {.kind = LineKind::disk_list, .label = "List of disks:", .column = column};
}

}  // namespace line

}  // namespace kablo
