// Report frame: heading, walk over the report-flagged nodes and the bodies of the catalogue.
#pragma once

#include "node.h"
#include "tables.h"

#include <cstdint>
#include <cstdio>
#include <span>

namespace kablo {

struct ReportCall {
    FILE* out;
    const node* n;  // the report-flagged node
    uint32_t number;
};

// How one body line is printed.
enum class LineKind {
    fixed,        // label padded to the column, then the value; always printed
    placeholder,  // label padded to the column, then "xxx"
    printline,    // label left-justified in 31 columns, then the value
    nested,       // child_print_nested(name, name2)
    decode,       // child_print_decode_dflt(name, table, dflt)
    boolean,      // child_print_boolean_dflt(name, yes, no, dflt)
    timestamp,    // child_print_timestamp(name)
    string,       // string_print of the computed text
    nested_list,  // child_print_nested_list over list element `name`: items `name2`, each its `name3`
    list_decode,  // child_print_list_decode over list element `name`: items `name2` through `table`
    lun_list,     // lun_list_report(list `name`, items `name2`)
    disk_list,    // disk_list_report
};

// Whose children a line reads.
enum class Source { node, own_sp, peer_sp, sp_a, sp_b };

struct LineSpec {
    LineKind kind;
    const char* label;
    int column = 0;
    Source from = Source::node;
    const char* name = nullptr;  // "." is the source node's own key
    const char* name2 = nullptr;
    const char* name3 = nullptr;
    TableId table = T_TABLE_COUNT;  // fixed and decode lines: decoded through this code list
    const char* yes = nullptr;      // fixed and boolean lines: texts for a true and a false value
    const char* no = nullptr;
    const char* dflt = nullptr;  // decode default, boolean text for an absent child
    const char* (*value)(const ReportCall&) = nullptr;  // fixed, printline, string: computed value
};

// Storage processors a body cannot do without.
enum class SpNeed { none, own, own_and_peer };

struct ReportBody {
    uint32_t number;
    SpNeed needs = SpNeed::none;
    std::span<const LineSpec> lines = {};  // printed, then an empty line
    // A body the lines cannot express; it prints everything itself and returns 0 to stop the walk.
    int (*custom)(const ReportCall&) = nullptr;
};

// The catalogue of report bodies by number.
std::span<const ReportBody> report_bodies();

const node* source_node(const ReportCall& call, Source from);
void print_lines(const ReportCall& call, std::span<const LineSpec> lines);
// "Cannot determine originating SP." and an empty line; returns 0.
int no_originating_sp(FILE* out);

void dashes(char ch, FILE* out);
void startheader(const char* heading, FILE* out);
void endheader(FILE* out);
int node_report(const node* n, FILE* out, uint32_t number, std::span<const ReportBody> bodies = report_bodies());
int do_report(const node* first, FILE* out, uint32_t number, std::span<const ReportBody> bodies = report_bodies());
void print_report(uint32_t number, FILE* out, std::span<const ReportBody> bodies = report_bodies());

}  // namespace kablo
