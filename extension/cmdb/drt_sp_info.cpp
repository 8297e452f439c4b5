/*
 * Prints the storage-processor identity. drt_print_sp_info reads the ADM data address, copies
 * ADM_DYNAMIC_SP_INFO once, prints its sp_id and then passes the peer's CMI SP id symbol to
 * drt_print_cmi_sp_id. That function reads the record and hands its node bytes, engine and
 * signature to the shared line printer.
 */
#include "cmdb/drt_sp_info.h"

#include "cmdb/cmdb_layouts.h"
#include "cmdb/drt_lines.h"
#include "framework/host.h"
#include "framework/output.h"
#include "lu_raid/lu_records.h"

#include <array>

namespace brendl {

void drt_print_sp_info() {
    const SpInfoLayout& S = cmdbLayouts().spInfo;
    std::uint32_t adm = 0;
    if (!readAdmDataAddress(&adm))
        return;
    Record spInfo(S.size);
    if (!spInfo.readOnce(std::uint32_t(adm + S.admOffset), "ADM_DYNAMIC_SP_INFO"))
        return;
    out("sp_id: 0x%x\n", spInfo.word(S.spId));
    // The symbol lookup is cut to 32 bits, and 0 stands for not found, which drt_print_cmi_sp_id
    // reports by name.
    drt_print_cmi_sp_id("cmi_peer_sp_id", static_cast<std::uint32_t>(host::getExpression("VERIDADOR!cmi_peer_sp_id")));
}

void drt_print_cmi_sp_id(const char* name, std::uint32_t address) {
    const SpInfoLayout& S = cmdbLayouts().spInfo;
    if (address == 0) {
        out("Could not get address of symbol '%s'.\n", name);
        return;
    }
    Record id(S.cmiSize);
    if (!id.readBlock(address, name))
        return;
    std::array<std::uint8_t, 8> node{};
    // The layout's node count is capped at eight. Bytes past it are dropped, and unfilled bytes
    // stay zero.
    for (std::uint32_t i = 0; i < S.cmiNode.count && i < node.size(); ++i)
        node[i] = static_cast<std::uint8_t>(id.view().element(S.cmiNode, i).word(u8(0)));
    drt_line_cmi_sp_id(name, node, id.word(S.cmiEngine), id.word(S.cmiSignature));
}

}  // namespace brendl
