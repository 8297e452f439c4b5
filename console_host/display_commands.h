// The display commands (da, db, dw, dd or d, dq): target memory at the current range, in
// lines of address, values and the bytes as text.
#pragma once

#include "std_values.h"

namespace trelvo {

// The routine of the format index; 1 after printing, 0 when the read failed.
int JtStdDisplay(int formatIndex, StdRange* range);

int JtStdD_ascii(StdRange* range);
int JtStdD_byte(StdRange* range);
int JtStdD_short(StdRange* range);
int JtStdD_int(StdRange* range);
int JtStdD_quad(StdRange* range);

}  // namespace trelvo
