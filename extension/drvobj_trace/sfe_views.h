// The SFE layer's per-unit records: the I-T-L-Q database with its command and execute queues, and
// the LU information.
#pragma once

#include <cstdint>

namespace brendl {

// The address of the SFE_ITLQ_DB array, read at VERIDADOR!sfe_itlq_db; false after
// "GetExpression(%s) failed.\n" or the read-failure message naming the symbol.
bool sfe_itlq_db_address(std::uint32_t& base);

// One line per HIQE of the queue from first_hiqe. A HIQE that cannot be read, a break or a spent
// walk budget sets the sticky abort flag, so that a scan calling it ends.
void sfe_print_hiqe_queue(std::uint32_t first_hiqe);
// One SFE_LUN_INFO; a record that cannot be read shows only its failure message.
void sfe_print_lun_info(std::uint32_t address);

}  // namespace brendl
