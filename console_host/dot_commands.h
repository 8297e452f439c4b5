// Dot commands: the host's own settings commands (".source" and the rest).
#pragma once

namespace trelvo {

bool JtDotCmd(const char* name, const char* arguments);

}  // namespace trelvo
