// Standard commands: the debugger-style commands of the console (words without "!" or ".").
#pragma once

namespace trelvo {

bool JtStdCmd(const char* word, const char* rest);

}  // namespace trelvo
