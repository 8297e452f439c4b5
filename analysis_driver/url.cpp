/*
 * Builds an address from base, path and query, percent-escaping the bytes that cannot appear in
 * it, and hands it to the download library. sanitize_urlparm separately replaces characters that
 * carry meaning inside a query value, using fixed codes from a table.
 */
#include "analysis_driver/url.h"

#include "analysis_driver/text.h"
#include "platform/download/download.h"

#include <cstdio>
#include <cstring>

namespace hessel {
namespace {

// Bytes that would end the address, start a fragment or break the request line.
bool needs_escape(unsigned char c)
{
    return c <= 0x20 || c >= 0x7F || strchr("\"#<>\\^`{|}", c) != nullptr;
}

std::string address_part(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (needs_escape(c)) {
            char hex[4];
            // A percent sign and two upper-case hex digits; e.g. a blank becomes %20.
            snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += *p;
        }
    }
    return out;
}

struct url_escape {
    char plain;
    const char* code;
};

const url_escape urlparm_codes[] = {
    {'%', "%25"}, {'&', "%26"}, {'/', "%2f"}, {';', "%3b"}, {'?', "%3f"}, {'"', "%a8"}, {'\'', "%b4"},
};

}  // namespace

std::optional<std::string> get_url(const char* base, const char* path, const char* query, int timeout,
                                   const char* file)
{
    std::string url = address_part(base ? base : "");
    if (path) {
        url += '/';
        url += address_part(path);
    }
    if (query) {
        url += '?';
        url += address_part(query);
    }
    download::options opts;
    // Only a positive timeout replaces both the connect and the stall limits; otherwise the
    // options keep the values they were constructed with.
    if (timeout > 0)
        opts.connect_timeout = opts.stall_timeout = timeout;
    unsigned rc = download::fetch(url, file, opts);
    // A zero code from fetch means success, hence the empty result.
    if (rc == 0)
        return std::nullopt;
    if (rc == download::too_large)
        return format_text("Can't download '%s': the answer is larger than %llu bytes (network.maxsize).",
                           file ? file : "NUL", static_cast<unsigned long long>(download::max_size()));
    return format_text("Can't download '%s': Error 0x%08X", file ? file : "NUL", rc);
}

std::string sanitize_urlparm(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p; ++p) {
        const char* code = nullptr;
        // Each character is compared with every table entry; one that has no entry is copied
        // unchanged.
        for (const url_escape& e : urlparm_codes)
            if (e.plain == *p)
                code = e.code;
        if (code)
            out += code;
        else
            out += *p;
    }
    return out;
}

}  // namespace hessel
