#include "updater/config.h"

#include "analysis_driver/digest.h"
#include "analysis_driver/text.h"
#include "updater/globals.h"
#include "updater/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <md5.h>
#include <sys/stat.h>
#include <vector>

namespace pavick {
namespace {

// Fields of a line: key, second field, value, and one more that nothing reads.
enum { KEY, SECOND, VALUE, FIELDS = 4 };
using fields = std::vector<std::string>;

struct text_key {
    const char* key;
    text updater_config::*field;
    bool decoded;
};

const text_key text_keys[] = {
    {"updater.engine", &updater_config::engine, false},
    {"updater.url", &updater_config::url, true},
    {"updater.control", &updater_config::control, false},
    {"architecture", &updater_config::architecture, false},
    {"mode", &updater_config::mode, false},
    {"vedrix.version", &updater_config::version, false},
    {"signaturefile", &updater_config::signature_file, false},
    {"stats.url", &updater_config::stats_url, false},
    {"stats.file", &updater_config::stats_file, false},
    {"integrity", &updater_config::integrity, false},
    {"network.cafile", &updater_config::ca_file, false},
    {"network.maxsize", &updater_config::max_size, false},
    {"build.timestamp", &updater_config::build_time, true},
    {"build.id", &updater_config::build_id, true},
    {"build.comment", &updater_config::build_comment, true},
};

struct flag_key {
    const char* key;
    uint32_t bit;
};

const flag_key flag_keys[] = {
    {"updater.enable", CFG_UPDATER_ENABLE},
    {"stats.enable", CFG_STATS_ENABLE},
    {"debug.enable", CFG_DEBUG_ENABLE},
};

struct table_key {
    const char* key;
    hessel::hash_table updater_config::*table;
};

const table_key table_keys[] = {
    {"stage2.file", &updater_config::stage2_files},   {"stage2.hash", &updater_config::stage2_hashes},
    {"stage2.size", &updater_config::stage2_sizes},   {"update.file", &updater_config::update_files},
    {"update.hash", &updater_config::update_hashes},  {"update.size", &updater_config::update_sizes},
};

struct number_key {
    const char* key;
    int updater_config::*field;
    int from;   // the field that holds the number
};

const number_key number_keys[] = {
    {"network.timeout", &updater_config::timeout, VALUE},
    {"invocations", &updater_config::invocations, SECOND},
    {"invocations.unreported", &updater_config::unreported, SECOND},
    {"update.lastcheck", &updater_config::lastcheck, SECOND},
};

template <typename Row, size_t N>
const Row* find_key(const Row (&rows)[N], const std::string& key)
{
    for (const Row& r : rows)
        if (key == r.key)
            return &r;
    return nullptr;
}

void apply_line(updater_config& c, fields& f)
{
    const std::string& key = f[KEY];
    if (const text_key* k = find_key(text_keys, key)) {
        c.*k->field = k->decoded ? unescape(f[VALUE]) : f[VALUE];
    } else if (const flag_key* k = find_key(flag_keys, key)) {
        hessel::setflag(&c.flags, hessel::atox(f[VALUE].c_str(), 10), k->bit);
    } else if (const table_key* k = find_key(table_keys, key)) {
        hessel::h_update(c.*k->table, f[SECOND].c_str(), f[VALUE].c_str());
    } else if (const number_key* k = find_key(number_keys, key)) {
        c.*k->field = hessel::atox(f[k->from].c_str(), 10);
    }
}

void md5_text(MD5_CTX& md5, const std::string& s)
{
    MD5Update(&md5, reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

bool printable(unsigned char c)
{
    return c >= '!' && c <= '~';
}

bool white(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* or_empty(const text& t)
{
    return t ? t->c_str() : "";
}

// The validator's conditions, in the order they are tested.
struct condition {
    uint32_t bit;
    void (*say)(const updater_config& c);
};

const condition conditions[] = {
    {CFG_NAMED, [](const updater_config& c) { print_error("Can't find configuration file '%s'.", or_empty(c.file_name)); }},
    {CFG_OPENED,
     [](const updater_config& c) {
         print_error("Can't open configuration file '%s': %s", or_empty(c.file_name), strerror(c.error));
     }},
    {CFG_INTEGRITY,
     [](const updater_config& c) {
         print_error("Integrity information missing from configuration file '%s'.", or_empty(c.file_name));
     }},
    {CFG_INTEGRITY_OK,
     [](const updater_config& c) { print_error("Configuration file '%s' has been modified.", or_empty(c.file_name)); }},
    {CFG_ENGINE,
     [](const updater_config& c) {
         print_error("Updater engine missing from Configuration file '%s'.", or_empty(c.file_name));
     }},
    {CFG_ENGINE_OK,
     [](const updater_config& c) {
         print_error("Configuration file '%s' has incorrect updater engine version (%s, expected %s).",
                     or_empty(c.file_name), c.engine ? c.engine->c_str() : "none", ENGINE_VERSION);
     }},
    {CFG_VERSION,
     [](const updater_config& c) {
         print_error("Vedrix version missing from Configuration file '%s'.", or_empty(c.file_name));
     }},
};

}  // namespace

const char* c_str(const text& t)
{
    return t ? t->c_str() : nullptr;
}

updater_config config_alloc(const char* file_name)
{
    updater_config c;
    if (file_name)
        c.file_name = file_name;
    for (const table_key& k : table_keys)
        hessel::h_init(c.*k.table, ARCH_BUCKETS);
    return c;
}

updater_config config_read(const char* file_name)
{
    updater_config c = config_alloc(file_name);
    if (!file_name || !*file_name) {
        c.error = ENOENT;   // so the open check names a reason, not "Success"
        print_debug("[config_read] No config file specified.");
        return c;
    }
    c.flags |= CFG_NAMED;
    print_debug("[config_read] Loading config file '%s'.", file_name);
    FILE* f = fopen(file_name, "r");
    // A folder opens for reading here; it is refused as the system would refuse it.
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(f);
        f = nullptr;
        errno = EISDIR;
    }
    if (!f) {
        c.error = errno;
        print_debug("[config_read] Can't open config file '%s': %s", file_name, strerror(c.error));
        return c;
    }
    c.flags |= CFG_OPENED;
    MD5_CTX md5;
    MD5Init(&md5);
    int number = 0;
    std::vector<char> buf(LINE_BUFFER);
    while (fgets(buf.data(), LINE_BUFFER, f)) {
        if (buf[0] == '\0' || buf[0] == '#')
            continue;
        std::string line = buf.data();
        if (line.compare(0, 10, "integrity:") != 0) {
            std::string raw = line;
            md5_text(md5, std::to_string(number++));
            md5_text(md5, hessel::strip_eol(raw));
        }
        clean(line);
        fields f4 = hessel::split(line, ':', FIELDS);
        apply_line(c, f4);
    }
    fclose(f);
    unsigned char digest[16];
    MD5Final(digest, &md5);
    if (c.integrity) {
        c.flags |= CFG_INTEGRITY;
        if (*c.integrity == hessel::to_hex(digest, sizeof digest))
            c.flags |= CFG_INTEGRITY_OK;
    }
    if (c.engine) {
        c.flags |= CFG_ENGINE;
        if (*c.engine == ENGINE_VERSION)
            c.flags |= CFG_ENGINE_OK;
    }
    if (c.version)
        c.flags |= CFG_VERSION;
    return c;
}

int config_validate(const updater_config& c, uint32_t required)
{
    for (const condition& cond : conditions) {
        if (!(required & cond.bit) || (c.flags & cond.bit))
            continue;
        if (required & CFG_MESSAGES)
            cond.say(c);
        return 0;
    }
    return 1;
}

std::string& clean(std::string& line)
{
    std::string kept;
    for (char ch : line)
        if (printable(static_cast<unsigned char>(ch)) || white(static_cast<unsigned char>(ch)))
            kept += ch;
    size_t first = 0;
    while (first < kept.size() && white(static_cast<unsigned char>(kept[first])))
        ++first;
    size_t end = kept.size();
    while (end > first && white(static_cast<unsigned char>(kept[end - 1])))
        --end;
    line = kept.substr(first, end - first);
    return line;
}

std::string& unescape(std::string& value)
{
    struct code {
        char letter;
        char plain;
    };
    static const code codes[] = {{'c', ':'}, {'s', ' '}, {'a', '&'}};
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const code* hit = nullptr;
        if (value[i] == '&' && i + 1 < value.size())
            for (const code& k : codes)
                if (value[i + 1] == k.letter)
                    hit = &k;
        if (hit) {
            out += hit->plain;
            ++i;
        } else {
            out += value[i];
        }
    }
    value = out;
    return value;
}

}  // namespace pavick
