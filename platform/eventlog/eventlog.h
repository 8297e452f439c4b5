// The event log: entries of a named source with a type, a category, an event id, insertion
// strings and optional binary data. Entries go to the system log (syslog, the source as its
// identity); a test installs a sink that receives them instead.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eventlog {

enum EntryType { kInformation, kWarning, kError };

struct Entry {
    std::string source;
    EntryType type = kInformation;
    std::uint16_t category = 0;
    std::uint32_t eventId = 0;
    std::vector<std::string> strings;
    std::vector<std::uint8_t> data;  // kept by a sink; the system log has no room for it
};

using Sink = std::function<void(const Entry& entry)>;

// Replaces where entries go; an empty sink returns to the system log.
void setSink(Sink sink);

// Registers the source, writes the entry and deregisters. False when the entry was refused (a
// source name that is empty or holds a control character).
bool report(const Entry& entry);

}  // namespace eventlog
