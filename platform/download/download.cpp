/*
 * Runs one libcurl GET per fetch. fetch checks the scheme and opens a temporary file beside the
 * target, then perform streams the body into it through write_body, which enforces the size limit.
 * A nonzero result discards the temporary and zero renames it over the target. The CA file and the
 * size limit are process-wide settings read by every later transfer.
 */
#include "platform/download/download.h"

#include "platform/download/temp_file.h"

#include <cerrno>
#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

namespace download {
namespace {

std::string ca_path;
uint64_t size_limit = default_max_size;

bool allowed_scheme(const std::string& url)
{
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

// Where the answer goes (no file: dropped), and how much of it came so far.
struct sink {
    int fd = -1;
    uint64_t received = 0;
    bool over = false;
};

size_t write_body(char* data, size_t size, size_t n, void* user)
{
    sink& s = *static_cast<sink*>(user);
    size_t total = size * n;
    // Written as a subtraction because received never exceeds size_limit, so it cannot wrap: with
    // a limit of 100 and 90 received, a 20-byte chunk exceeds the 10 left and is refused.
    if (total > size_limit - s.received) {
        s.over = true;
        // Returning less than was given makes libcurl abort with a write error; over tells perform
        // the cause was the limit.
        return 0;
    }
    s.received += total;
    if (s.fd < 0)
        return total;
    int fd = s.fd;
    size_t done = 0;
    while (done < total) {
        ssize_t w = write(fd, data + done, total - done);
        // A write interrupted by a signal is retried, and a short write loops for the rest.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return 0;
        done += static_cast<size_t>(w);
    }
    return total;
}

void global_init_once()
{
    static bool done = false;
    if (!done) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        done = true;
    }
}

bool is_https(const std::string& url)
{
    return strncasecmp(url.c_str(), "https://", 8) == 0;
}

unsigned perform(const std::string& url, int fd, const options& opts)
{
    global_init_once();
    CURL* c = curl_easy_init();
    if (!c)
        return failure_bit | CURLE_FAILED_INIT;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https address keeps its protection through redirects.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, is_https(url) ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, opts.connect_timeout);
    // Fewer than one byte per second for stall_timeout seconds ends the transfer with a time-out.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, opts.stall_timeout);
    if (!ca_path.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca_path.c_str());
    // An announced size is refused before the body; an unannounced one is counted.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(size_limit));
    sink s;
    s.fd = fd;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &s);
    CURLcode rc = curl_easy_perform(c);
    unsigned result = 0;
    // over is checked first because the refused write surfaces as a write error, not a size error.
    if (s.over || rc == CURLE_FILESIZE_EXCEEDED) {
        result = too_large;
    } else if (rc == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // Falls back to the transfer code when no status was recorded.
        result = status > 0 ? static_cast<unsigned>(status) : (failure_bit | rc);
    } else if (rc != CURLE_OK) {
        result = failure_bit | static_cast<unsigned>(rc);
    }
    curl_easy_cleanup(c);
    return result;
}

}  // namespace

void set_ca_file(const std::string& path)
{
    ca_path = path;
}

const std::string& ca_file()
{
    return ca_path;
}

void set_max_size(uint64_t bytes)
{
    size_limit = bytes ? bytes : default_max_size;
}

uint64_t max_size()
{
    return size_limit;
}

bool parse_size(const std::string& text, uint64_t& bytes)
{
    // At most 19 digits keeps the value below 2^64, so stoull cannot overflow; "0" is refused so
    // that it cannot mean the default.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t v = std::stoull(text);
    if (v == 0)
        return false;
    bytes = v;
    return true;
}

unsigned fetch(const std::string& url, const char* file, const options& opts)
{
    if (!allowed_scheme(url))
        return refused_scheme;
    if (!file)
        return perform(url, -1, opts);
    temp_file t;
    if (!temp_open(t, file))
        return write_failed;
    unsigned result = perform(url, t.fd, opts);
    // Any failure, an HTTP status included, leaves the target untouched.
    if (result != 0) {
        temp_discard(t);
        return result;
    }
    return temp_commit(t) ? 0 : write_failed;
}

}  // namespace download
