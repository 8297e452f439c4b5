// Dot commands: the host's own settings commands (".logopen", ".opt", ".write_enable", ...).
#pragma once

#include <cstddef>

namespace trelvo {

// .opt optionalbang: a word that is no standard command runs as an extension command.
extern bool Jt_optionalBang;
// The console title last set by .title.
constexpr std::size_t kTitleSize = 256;
extern char Jt_title[kTitleSize];

// The name without its "." and the rest of the line; the action's result.
bool JtDotCmd(const char* name, const char* arguments);

bool JtDotHelp(const char* arguments);
bool JtDotOpt(const char* arguments);
void JtDotOpt_showItem(int index);
bool JtDotTitle(const char* text);

}  // namespace trelvo
