/*
 * Prints one formatted line from a record field, and prints nothing when this flavour's layout
 * lacks the field.
 */
#include "framework/lines.h"

#include "framework/output.h"

namespace brendl {

void fieldLine(const char* format, const View& record, Field field) {
    if (present(field))
        out(format, record.word(field));
}

void yesNoLine(const char* format, const View& record, Field field) {
    if (present(field))
        out(format, yesNo(record.flag(field)));
}

}  // namespace brendl
