// The record printers of the on-disk database service views, over records already read.
#pragma once

#include "framework/record.h"
#include "lu_raid/bd_layouts.h"

#include <cstdint>

namespace brendl {

const OdbsLayouts& odbsLayouts();

// Request kinds of odbs_print_common_req.
enum OdbsRequestKind : std::uint32_t { kIoReq = 1, kSubIoReq = 2, kFruIoReq = 3 };

// A DDE_DATA; at most the 16 disks its disk set holds.
void odbs_print_dde_data(const View& dde);
// A FRU_INFO; at most the manifest entries that fit in the record.
void odbsfruinfo_print(const View& fruInfo);
// The IORB of a request.
void odbs_print_iorb(const View& iorb);
// The common header of a request of kind.
void odbs_print_common_req(const View& request, std::uint32_t kind);

}  // namespace brendl
