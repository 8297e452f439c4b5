// The service role (the server under the service manager) and the event log.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trelvo {

enum EventType { kEventInformation, kEventWarning, kEventError };

constexpr const char* kServiceName = "trelvoService";
constexpr const char* kServiceDisplayName = "Tessan Trace";

// Hands the service to the service manager; returns when the service ends. When the manager
// did not start the program, the event log says so and it returns at once.
void service_entry_func();
// Set when the service's server could not start (its listening socket); the program then ends
// with the status of a role that could not start.
extern bool serviceServerFailed;
// -s a and -s d; their messages go to standard output.
void CmdInstallService();
void CmdRemoveService();

// The system's text for errno as "%s (0x%x)"; empty when it does not fit (the size must
// exceed the text by 14 characters).
char* GetLastErrorText(char* buffer, std::size_t size);

void service_main(int argc, char** argv);
void service_ctrl(int control);
bool ReportStatusToSCMgr(std::uint32_t state, std::uint32_t exitCode, std::uint32_t waitHint);
void ServiceStart(int argc, char** argv);
void ServiceStop();
void serviceCtlThreadEntry();

// The diagnostics of the service and queue roles.
void AddToMessageLog(const char* text);
// Records a console command; true when the entry was written.
bool logCommandEvent(EventType type, const char* text);

}  // namespace trelvo
