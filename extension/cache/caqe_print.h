// Printers of cache queue elements (CAQEs) and the walkers of their pools and queues.
#pragma once

#include "cache/caqe_records.h"

#include <cstdint>

namespace brendl {

// One CAQE in full (optionally with its SG lists) or, with the terse flag, as one line.
void DeconstructCaqe(std::uint32_t address, bool showSgLists);

// Pieces of the long form that every flavour's form prints: State to "Host Xfer ID", the counts
// from "Total Transfer Count" to "SG Length", and "CAQE Flags" to the closing empty line.
void caqe_print_request_lines(const Record& caqe);
void caqe_print_count_lines(const Record& caqe);
void caqe_print_flag_lines(const Record& caqe);
// The first element of the SG list of the BM_MEMORY_VECTOR at id; false (print ended) when a read
// failed.
bool caqe_read_sg_vector(std::uint32_t id, std::uint32_t& sgPtr);
// Walks a BM_SG_ELEMENT list from at while the element's address is not 0, each element as
// "cnt ... Address" and, withPhysical, its physical address. False when a read failed or a break
// came (the print ends).
bool caqe_list_sg_elements(std::uint32_t at, bool withPhysical);

// The one-line table.
void caqe_print_table_header();
void caqe_print_line(std::uint32_t address, const CaqeBuffer& caqe);
void caqe_print_table_summary();

// Lists the CAQEs along a link from first (table header, lines, summary).
void ca_walk_caqe_chain(std::uint32_t first, int linkIndex);
bool caqe_on_freeze_queue(std::uint32_t address);
void ca_print_all_caqes();
// The name buffer holds at least kCaqeArgTokenRoom bytes.
void ca_walk_named_caqe_queue(char* name, const char* args);
void ca_walk_caqe_queue_at(std::uint32_t address, const char* linkName);

// The n-th blank- or tab-separated word of args (a leading blank makes word 1 empty), at most
// kCaqeArgTokenRoom - 1 characters, after "evaluating...  %s \n".
constexpr std::uint32_t kCaqeArgTokenRoom = 100;
void ca_arg_token(const char* args, int n, char* text);

}  // namespace brendl
