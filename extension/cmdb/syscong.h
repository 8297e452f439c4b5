// !syscong: the whole system configuration record.
#pragma once

namespace brendl {

// Reads SYSCONFIG behind VERIDADOR!adm_data_ptr (filling admDataAddress) and prints every field, one
// line each; a failed lookup or read prints its message and no field.
void syscong_print();

}  // namespace brendl
