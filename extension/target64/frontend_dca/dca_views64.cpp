// !ntfedcarequest, !ntfedca, !ntfedcapool of the 64-bit-target flavour: the front end's DCA
// requests on its queue of completed requests, one request, and its DCA request pools, every
// record read by type and field name.
#include "framework/abort.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/args64.h"
#include "target64/drvobj_trace/genpool64.h"
#include "target64/drvobj_trace/pools_msgs64.h"
#include "target64/typed_lines.h"

#include <cstdint>

namespace brendl {
namespace t64 {
namespace {

constexpr FlavourSet kDcaViews64 = flavourBit(Flavour::t64);

const HelpRecord kHelp[] = {
    {"!ntfedcarequest <DCA request pointer>\n   Display information on the specified NTFE DCA request structure\n",
     kDcaViews64},
    {"!ntfedca\n   Display all NTFE DCA information\n", kDcaViews64},
    {"!ntfedcapool\n   Display information on all NTFE DCA pools\n!ntfedcapool <DCA pool pointer>\n"
     "   Display information on the specified NTFE DCA pool\n",
     kDcaViews64},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kRequest = "NTFE_LU_DCA_REQUEST";
constexpr const char* kArgument = "DRAVEL_DCA_ARG";
constexpr const char* kQueue = "InterlockedListOfNTFE_LU_DCA_REQUEST";
constexpr const char* kFifo = "NTFE_LU_DCA_REQUESTIFIFOHeader";
constexpr const char* kQueueSymbol = "VERIDADOR!dcaCallbackFromHostQueue";

// The request at address; false after the failure text of a read, with nothing of the part that
// failed shown.
bool ntfedcarequest_print(std::uint64_t request)
{
    std::uint64_t mcb = 0, iopb = 0, status = 0;
    std::uint32_t sgList = 0;
    if (!readFieldBytes(request, kRequest, "mcbPtr", 8, mcb) || !readFieldBytes(request, kRequest, "iopbPtr", 8, iopb) ||
        !readFieldBytes(request, kRequest, "status", 8, status) || !fieldOffset(kRequest, "dcaSgList", &sgList))
        return false;
    out("    MCB (IOPB) Ptr:          0x%p\n", mcb);
    out("    hiqe->iopbPtr:           0x%p\n", iopb);
    out("    Status:                  0x%x\n", static_cast<std::uint32_t>(status));

    std::uint32_t argumentOffset = 0;
    if (!fieldOffset(kRequest, "dcaArgument", &argumentOffset))
        return false;
    const std::uint64_t argument = request + argumentOffset;
    std::uint64_t offset = 0, callback = 0, context = 0, sglType = 0;
    if (!readFieldBytes(argument, kArgument, "Offset", 4, offset) ||
        !readFieldBytes(argument, kArgument, "DSCallback", 8, callback) ||
        !readFieldBytes(argument, kArgument, "DSContext1", 8, context) ||
        !readFieldBytes(argument, kArgument, "SglType", 8, sglType))
        return false;
    out("    DCA Argument:\n");
    out("        Request Byte Offset: 0x%x\n", static_cast<std::uint32_t>(offset));
    out("        Callback:\n");
    out("            Function:        0x%p\n", callback);
    out("            Argument 1:      0x%p\n", context);
    out("            SglType  :       0x%x\n", static_cast<std::uint32_t>(sglType));
    out("    DCA SG List Ptr:         0x%p\n", request + sgList);
    out("\n");
    return true;
}

// The completed-request queue: its consumer FIFO, then its shared FIFO. A failed head or link read,
// a break or the spent walk budget ends both; a FIFO that comes back on itself ends only itself.
void ntfe_print_dca_requests()
{
    clearAbort();
    out("Outstanding DCA Requests no longer directly maintained\n");
    out("   The MCB/IOPB contains a count of outstanding dca recquests\n");
    out("Completed DCA Requests, not yet serviced: \n");
    const std::uint64_t queue = host::getExpression(kQueueSymbol);
    for (const char* fifo : {"consumer", "shared"}) {
        std::uint32_t fifoOffset = 0;
        std::uint64_t request = 0;
        if (!fieldOffset(kQueue, fifo, &fifoOffset) || !readFieldBytes(queue + fifoOffset, kFifo, "head", 8, request))
            return;
        WalkGuard walk;
        while (request != 0) {
            if (!walk.next(request)) {
                if (walk.commandOver())
                    return;
                break;
            }
            // A request the printer could not show still gives its link; an unreadable one ends
            // the listing with the link's own failure text.
            ntfedcarequest_print(request);
            if (!readFieldBytes(request, kRequest, "nextPtr", 8, request))
                return;
        }
    }
}

// Pool 0 gets the notice and the request command's usage.
void ntfe_print_dca_pool(std::uint64_t pool)
{
    if (pool == 0) {
        const char* usage = helpRecordOf("ntfedcarequest");
        out("Parameter needed - DCA Pool to display\n\n%s", usage ? usage : "");
        return;
    }
    out("NTFE DCA Pool 0x%p\n", pool);
    genpool_print_pool(pool);
}

}  // namespace
}  // namespace t64

namespace cmd {

void ntfedcarequest(const Call& call)
{
    if (call.args[0] == '\0')
        t64::ntfe_print_dca_requests();
    else
        t64::ntfedcarequest_print(t64::getArgN64(call.args, 1));
}

void ntfedca(const Call&)
{
    t64::ntfe_print_dca_requests();
    // The spent walk budget ends the command right after its stop line.
    if (walkBudgetSpent())
        return;
    t64::ntfe_print_dca_pool(0);
}

void ntfedcapool(const Call& call)
{
    t64::ntfe_print_dca_pool(call.args[0] == '\0' ? 0 : t64::getArgN64(call.args, 1));
}

}  // namespace cmd
}  // namespace brendl
