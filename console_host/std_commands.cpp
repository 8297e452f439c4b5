#include "std_commands.h"

#include "output.h"

namespace trelvo {

// The standard commands are not served yet: every word is unknown.
bool JtStdCmd(const char*, const char*)
{
    Jtdprintf("Trelvo -- unknown command\n");
    return false;
}

}  // namespace trelvo
