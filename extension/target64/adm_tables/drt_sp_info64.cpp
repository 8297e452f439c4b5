// The storage-processor identity section of the 64-bit-target drt.
#include "target64/adm_tables/drt_sp_info64.h"

#include "cmdb/drt_lines.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/record.h"
#include "target64/adm_tables/drt_unit_record64.h"
#include "target64/typed_read.h"

#include <array>

namespace brendl::t64 {

namespace {

// The record is 16 bytes: eight node bytes at offsets 0 to 7, the engine word at 8 and the
// signature word at 12.
constexpr std::uint32_t kPeerRecordSize = 16;
constexpr Table kPeerNode{0, 1, 8};
constexpr Field kPeerEngine = u32(8), kPeerSignature = u32(12);

}  // namespace

void drt_print_sp_info()
{
    const std::uint64_t adm = drt_adm_data();
    // The symbol is looked up once per target and kept; while it still resolves to 0, each call
    // asks again.
    if (drt_target.peerSpId == 0)
        drt_target.peerSpId = host::getExpression("VERIDADOR!cmi_peer_sp_id");
    // Only sp_id is shown: read it by its path, whatever size ADM_DYNAMIC_SP_INFO has grown to.
    std::uint32_t spId = 0;
    // A nonzero return is a failure, and it also stops the peer line from printing.
    if (GetFieldData(adm, "ADM_DATA", "sp_info.sp_id", sizeof spId, &spId) != 0) {
        printFieldDataFailure("ADM_DATA", "sp_info", adm);
        return;
    }
    out("sp_id: 0x%x\n", spId);
    drt_print_peer_sp_id(drt_target.peerSpId, "cmi_peer_sp_id");
}

void drt_print_peer_sp_id(std::uint64_t address, const char* name)
{
    if (address == 0) {
        out("Could not get address of symbol '%s'.\n", name);
        return;
    }
    std::array<std::uint8_t, kPeerRecordSize> bytes{};
    std::uint32_t done = 0;
    // A failed read prints nothing, unlike the unresolved-symbol case above.
    if (!host::readMemory(address, bytes.data(), kPeerRecordSize, &done))
        return;
    const View record(bytes.data(), kPeerRecordSize, address);
    std::array<std::uint8_t, 8> node{};
    for (std::uint32_t i = 0; i < kPeerNode.count; ++i)
        node[i] = static_cast<std::uint8_t>(record.element(kPeerNode, i).word(u8(0)));
    drt_line_cmi_sp_id(name, node, record.word(kPeerEngine), record.word(kPeerSignature));
}

}  // namespace brendl::t64
