// The buffer manager's groups as the group listings of every flavour show them: the label as
// printed (its blanks are part of it) and the symbol of the word that holds the group's address;
// the control and data groups first, then the groups named by id symbols.
#pragma once

#include <cstdint>

namespace brendl {

struct BmGroupRow {
    const char* label;
    const char* symbol;
};

inline constexpr BmGroupRow kBmGroups[] = {
    {"ctl SM       ", "VERIDADOR!bm_small_group_ptr"},
    {"ctl SECTOR   ", "VERIDADOR!bm_sector_group_ptr"},
    {"ctl 16KB      ", "VERIDADOR!bm_16kb_group_ptr"},
    {"data 16KB      ", "VERIDADOR!bm_data_16kb_group_ptr"},
    {"SG-1     ", "VERIDADOR!BM_SG_1_ID"},
    {"SG-9     ", "VERIDADOR!BM_SG_9_ID"},
    {"SG-33    ", "VERIDADOR!BM_SG_33_ID"},
    {"SG-129   ", "VERIDADOR!BM_SG_129_ID"},
    {"SIOTS   ", "VERIDADOR!BM_SUBIOTS_ID"},
    {"FRUTS   ", "VERIDADOR!BM_FRUTS_ID"},
    {"BM-Req   ", "VERIDADOR!BM_PEND_REQ_ID"},
    {"SCB      ", "VERIDADOR!BM_SCB_ID"},
    {"MCB      ", "VERIDADOR!BM_MCB_ID"},
    {"HIRB     ", "VERIDADOR!BM_HIRB_ID"},
    {"HISB     ", "VERIDADOR!BM_HISB_ID"},
};
// The control rows, then the id rows.
constexpr std::uint32_t kBmControlGroups = 4, kBmIdGroups = 11;

}  // namespace brendl
