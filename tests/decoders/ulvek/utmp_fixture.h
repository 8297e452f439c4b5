// Login-accounting fixtures: written as text and turned into binary records by
// `utmpdump -r`, so that the layout is the C library's own.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "program_run.h"

namespace testkit {

struct UtmpEntry {
    int type;
    int pid;
    std::string id;
    std::string user;
    std::string line;
    std::string host;
    std::string addr; // as utmpdump writes it: "0.0.0.0", "10.0.0.1", "2001:db8::1"
    std::string time; // UTC, "2024-03-01T10:00:00"
};

inline std::string utmp_text(const std::vector<UtmpEntry>& entries) {
    std::string text;
    for (const auto& e : entries) {
        char buf[1024];
        std::snprintf(buf, sizeof buf,
                      "[%d] [%05d] [%-4s] [%-8s] [%-12s] [%-20s] [%-15s] [%s,000000+00:00]\n",
                      e.type, e.pid, e.id.c_str(), e.user.c_str(), e.line.c_str(), e.host.c_str(),
                      e.addr.c_str(), e.time.c_str());
        text += buf;
    }
    return text;
}

// Writes name.txt and the binary file name made from it.
inline void make_utmp(const ScratchDir& dir, const std::string& name,
                      const std::vector<UtmpEntry>& entries) {
    write_file(dir / (name + ".txt"), utmp_text(entries));
    Output o = run_shell(dir, "utmpdump -r < " + quote(name + ".txt") + " > " + quote(name));
    if (o.status != 0)
        throw std::runtime_error("utmpdump -r failed: " + o.err);
}

// Common records of one storage processor's history.
inline UtmpEntry boot(const std::string& time, const std::string& host = "6.1.0-spa") {
    return {2, 0, "~~", "reboot", "~", host, "0.0.0.0", time};
}
inline UtmpEntry shutdown(const std::string& time) {
    return {1, 0, "~~", "shutdown", "~~", "6.1.0-spa", "0.0.0.0", time};
}
inline UtmpEntry login(const std::string& user, const std::string& line, int pid,
                       const std::string& addr, const std::string& time) {
    return {7,    pid, line.substr(line.size() > 4 ? line.size() - 4 : 0), user, line, addr,
            addr, time};
}
inline UtmpEntry logout(const std::string& user, const std::string& line, int pid,
                        const std::string& time) {
    return {8,         pid, line.substr(line.size() > 4 ? line.size() - 4 : 0), user, line, "",
            "0.0.0.0", time};
}

} // namespace testkit
