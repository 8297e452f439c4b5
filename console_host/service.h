// The service role and the event log.
#pragma once

namespace trelvo {

enum EventType { kEventInformation, kEventWarning, kEventError };

// Hands the service to the service manager; returns when the service ends.
void service_entry_func();
void CmdInstallService();
void CmdRemoveService();

// The diagnostics of the service and queue roles.
void AddToMessageLog(const char* text);
// Records a console command; true when the entry was written.
bool logCommandEvent(EventType type, const char* text);

}  // namespace trelvo
