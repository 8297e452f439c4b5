// Small printing helpers of the environment views.
#pragma once

#include "framework/record.h"

namespace brendl {

inline const char* yesNo(bool value) { return value ? "YES" : "NO"; }
inline const char* trueFalse(bool value) { return value ? "TRUE" : "FALSE"; }

// format with the field's value; nothing when this flavour's record lacks the field.
void fieldLine(const char* format, const View& record, Field field);
// format with "YES" or "NO"; nothing when the record lacks the field.
void yesNoLine(const char* format, const View& record, Field field);

}  // namespace brendl
