// The redirect file's Output routine of the 32-bit-target flavours.
#include "framework/bodies32.h"
#include "framework/host.h"
#include "framework/redirect.h"
#include "msfmt/msfmt.h"

#include <cstdarg>
#include <string>

namespace brendl {

// One Output call is written whole, however long it is.
void redirectDprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = msfmt::vformatString(format, args, {host::pointerWidth()});
    va_end(args);
    redirectWrite(text);
}

}  // namespace brendl
