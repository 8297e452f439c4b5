#pragma once
// One synchronous GET of an http or https address into a file, or discarded.
// TLS peers are verified; the answer replaces the file only when it arrived whole.
// A redirect from an https address is followed only to https; an answer larger than the
// size limit is given up.
#include <cstdint>
#include <string>

namespace download {

// Result codes of fetch():
//   0                         success
//   400-599                   the server answered with this HTTP status
//   failure_bit | n           transfer failure n of the transfer library (a time-out,
//                             a refused connection, a TLS check, a refused scheme, a
//                             local write failure, an answer over the size limit)
constexpr unsigned failure_bit = 0x80000000u;
constexpr unsigned refused_scheme = failure_bit | 1u;   // not http:// or https://, or https to http
constexpr unsigned write_failed = failure_bit | 23u;    // the local file could not be written
constexpr unsigned timed_out = failure_bit | 28u;
constexpr unsigned too_large = failure_bit | 63u;       // more bytes than max_size()

// The largest answer taken by default (network.maxsize): 2 GiB less one byte, the largest
// file the updater reads back.
constexpr uint64_t default_max_size = 0x7FFFFFFFu;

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

// The size limit in bytes for every later download; 0 puts back the default.
void set_max_size(uint64_t bytes);
uint64_t max_size();
// A network.maxsize value: decimal digits, more than 0. False leaves `bytes` alone.
bool parse_size(const std::string& text, uint64_t& bytes);

}  // namespace download
