// The console device (command lines from standard input or from command files) and the main
// loop of the local and observer roles.
#pragma once

#include "devices.h"

namespace trelvo {

constexpr int kWorkBufLen = 512;

extern char Jt_PrevCmd[kWorkBufLen];  // the last non-empty command line
extern bool Jt_retRepeat;             // an empty line repeats the previous command

bool openConsoleDevice(DevIntf* device);
// The header's status after rcvConsole found the end of the input.
constexpr std::int32_t kConsoleInputEnded = 1;

// One command line into buffer; the header's maxReplyLen holds its capacity before and the
// line's length after. False on a read failure and at the end of the input (status
// kConsoleInputEnded). A line longer than the capacity is cut there; the rest of it is dropped.
int rcvConsole(DevIntf* device, TcpMsgHeader* header, char* buffer);
// Runs one command line; 0 when the user quits.
int processRcvdBufferConsole(DevIntf* device, TcpMsgHeader* header, char* data);

int consMainLoop(ConsIntf* row);

}  // namespace trelvo
