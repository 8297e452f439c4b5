/*
 * Prints on-disk database service records from View copies the caller has already read: a DDE data
 * entry, a FRU info record, an IORB and a request's common header. None of these functions touches
 * the target. Every field offset comes from the 32-bit profile's disk-services layouts through
 * odbsLayouts, and most coded fields become text through the name tables of odbs_names.h. Counts
 * stored in a record are capped at the layout table's capacity before any element is read. Each
 * flag word is printed raw and then expanded through printFlagBits with a per-bit name function.
 */
#include "lu_raid/odbs_print.h"

#include "framework/output.h"
#include "framework/printers.h"
#include "framework/profile.h"
#include "framework/target.h"
#include "lu_raid/odbs_names.h"

#include <algorithm>

namespace brendl {

namespace {
// Indent handed to printFlagBits for every expanded flag word in this file.
constexpr std::uint32_t kFlagIndent = 8;
}  // namespace

// Returns the odbs member of the 32-bit target profile's disk-services layouts, the one source of
// offsets for all four printers.
const OdbsLayouts& odbsLayouts() { return target32().diskServices->odbs; }

void odbs_print_dde_data(const View& dde) {
    const DdeDataLayout& D = odbsLayouts().dde;
    out("         Revision Number   : %d\n", dde.word(D.revision));
    out("         Update Count      : %d\n", dde.word(D.updateCount));
    out("         DBO TYPE          : %s\n", dd_ms_type_name(dde.word(D.dboType)));
    out("         Algorithm         : %s\n", odbs_algorithm_name(dde.word(D.algorithm)));
    out("         No. Of Entries    : %d\n", dde.word(D.entries));
    out("         Info Rev          : %d\n", dde.word(D.infoRev));
    out("         Info BPE          : %d\n", dde.word(D.infoBpe));
    out("         Start Address     : 0x%08x\n", dde.word(D.start));
    std::uint32_t disks = dde.word(D.diskCount);
    out("         No. Of Disks      : %d\n", disks);
    out("         Disk Set          :\n");
    // Only the loop is capped; the count line above still shows the stored value. For example, a
    // stored 40 against a 16-slot disk set prints 40 and then Disk[0] to Disk[15].
    disks = std::min(disks, D.disks.count);
    for (std::uint32_t i = 0; i < disks; ++i)
        out("                 Disk[%d] : %d\n", i, dde.element(D.disks, i).word(u32(0)));
}

void odbsfruinfo_print(const View& fru) {
    const FruInfoLayout& F = odbsLayouts().fruInfo;
    out("   Disk Handle           : %d\n", fru.word(F.diskHandle));
    out("   State                 : %s\n", odbs_fru_state_name(fru.word(F.state)));
    out("   Master DDE Data       : \n");
    out("         Revision Number  : %d\n", fru.word(F.revision));
    out("         Update Count     : %d\n", fru.word(F.updateCount));
    out("         Man Qouta        : %d\n", fru.word(F.manifestQuota));
    std::uint32_t types = fru.word(F.manifestTypes);
    out("         Man Num Types    : %d\n", types);
    // The manifest gets the same cap: the stored type count is printed as is, but entries are read
    // only up to the layout's manifest table size.
    types = std::min(types, F.manifest.count);
    for (std::uint32_t i = 0; i < types; ++i) {
        View entry = fru.element(F.manifest, i);
        // The heading is printed again before every manifest entry, not once for the whole table.
        out("\t\t Man Type | Prim Addr  |  Sec Addr  |  Num Entr  | Entr Size  \n");
        out("\t\t----------|------------|------------|------------|------------\n");
        // The primary and secondary addresses are read with get and printed as 64-bit values; the
        // other columns are 32-bit words.
        out("\t\t 0x%08x | 0x%08I64x | 0x%08I64x | 0x%08x | 0x%08x\n", entry.word(F.manType),
            entry.get(F.manPrimary), entry.get(F.manSecondary), entry.word(F.manEntries), entry.word(F.manEntrySize));
    }
    out("   USER DDE DATA         : 0x%08x\n", fru.word(F.userDirectory));
    out("   EXTERNAL USE DDE DATA : 0x%08x\n", fru.word(F.externalDirectory));
    // The second platform's record has no public bind address.
    if (present(F.publicBind))
        out("   PUBLIC BIND ADDRESS   : 0x%016I64x\n", fru.get(F.publicBind));
    out("   FLAGS                 : 0x%08x\n", fru.word(F.flags));
    // Each set bit of the flags word just printed is named through odbs_fru_flag_name.
    printFlagBits(kFlagIndent, odbs_fru_flag_name, fru.word(F.flags));
    out("   Lock_info             : \n");
    out("         Sender           : %d\n", fru.word(F.lockSender));
    out("         Request          : 0x%08x\n", fru.word(F.lockRequest));
    out("         Message Code     : %d\n\n", fru.word(F.lockMessage));
}

void odbs_print_iorb(const View& iorb) {
    const OdbsIorbLayout& I = odbsLayouts().iorb;
    out("\t opcode            : %s\n", iorb_op_name(iorb.word(I.opcode)));
    out("\t lba               : 0x%08x\n", iorb.word(I.lba));
    out("\t blocks            : 0x%08x\n", iorb.word(I.blocks));
    out("\t flags             : 0x%08x\n", iorb.word(I.flags));
    printFlagBits(kFlagIndent, odbs_iorb_flag_name, iorb.word(I.flags));
    out("\t sender_id         : %d\n", iorb.word(I.sender));
    out("\t request_id        : 0x%08x\n", iorb.word(I.requestId));
    out("\t buffer            : 0x%08x\n", iorb.word(I.buffer));
    out("\t priority          : %s\n", iorb_priority_name(iorb.word(I.priority)));
    out("\t age_threshold     : %d\n", iorb.word(I.age));
    out("\t status            : %s\n", vd_status_name(iorb.word(I.status)));
    out("\t extra_req_info    : 0x%08x\n", iorb.word(I.extra));
}

namespace {
// Pairs the opcode and flag name functions of one request kind. kKinds is indexed by kind minus
// kIoReq, so its order must follow kIoReq, kSubIoReq, kFruIoReq.
struct KindNames {
    const char* (*op)(std::uint32_t);
    FlagNameFn flag;
};
const KindNames kKinds[] = {{ioreq_op_name, ioreq_flag_name},
                            {subio_req_op_name, subio_req_flag_name},
                            {fruio_req_op_name, fruio_req_flag_name}};
}  // namespace

void odbs_print_common_req(const View& request, std::uint32_t kind) {
    const OdbsRequestLayout& Q = odbsLayouts().request;
    // Kind 2 selects kKinds[1], the sub-I/O names. A kind outside 1 to 3 gives nullptr, which
    // drops the op line and the flag expansion while every other line still prints.
    const KindNames* names = kind >= kIoReq && kind <= kFruIoReq ? &kKinds[kind - kIoReq] : nullptr;
    out("\t Id                : 0x%08x\n", request.word(Q.id));
    if (names)
        out("\t op                : %s\n", names->op(request.word(Q.opcode)));
    out("\t flags             : 0x%08x\n", request.word(Q.flags));
    if (names)
        printFlagBits(kFlagIndent, names->flag, request.word(Q.flags));
    // Only the first status word has a name table; the second is shown as raw hex on the same
    // line.
    out("\t status            : %s : 0x%08x\n", vd_request_status_name(request.word(Q.status1)),
        request.word(Q.status2));
    out("\t num_errors        : %d\n", request.word(Q.errors));
    out("\t num_out_subreqs   : %d\n", request.word(Q.outSubreqs));
    out("\t num_subreqs       : %d\n", request.word(Q.subreqs));
    out("\t buf_id            : 0x%08x\n", request.word(Q.bufId));
    out("\t Sub Request       : 0x%08x\n", request.word(Q.subReqArray));
    out("\t State             : %s\n", symbolName(request.word(Q.state)));
    // The whole field is compared with an all-ones value of its own width to detect an unset FRU
    // address; any other value prints as a number.
    if (request.get(Q.addr) == allOnes(Q.addr))
        out("\t addr              : INVALID_FRU\n");
    else
        out("\t addr              : %d\n", request.word(Q.addr));
    out("\t size              : %d\n", request.word(Q.size));
}

}  // namespace brendl
