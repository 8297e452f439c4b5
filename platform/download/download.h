#pragma once
// One synchronous GET of an http or https address into a file, or discarded.
// TLS peers are verified; the answer replaces the file only when it arrived whole.
#include <string>

namespace download {

// Result codes of fetch():
//   0                         success
//   400-599                   the server answered with this HTTP status
//   failure_bit | n           transfer failure n of the transfer library (a time-out,
//                             a refused connection, a TLS check, a refused scheme, a
//                             local write failure)
constexpr unsigned failure_bit = 0x80000000u;
constexpr unsigned refused_scheme = failure_bit | 1u;   // not http:// or https://
constexpr unsigned write_failed = failure_bit | 23u;    // the local file could not be written
constexpr unsigned timed_out = failure_bit | 28u;

struct options {
    long connect_timeout = 30;  // seconds to set up the connection
    long stall_timeout = 60;    // seconds without a byte before the transfer is given up
};

// `file` null: the answer is read and dropped.
unsigned fetch(const std::string& url, const char* file, const options& opts);

// A file of trusted CA certificates in PEM form used instead of the system's store,
// so that a private server can be trusted. Empty: the system's store.
void set_ca_file(const std::string& path);
const std::string& ca_file();

}  // namespace download
