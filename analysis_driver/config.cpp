/*
 * Reads one configuration file line by line. Lines whose spec does not fit the file's current mode
 * and the command-line switches are skipped, and each remaining line is handed to the key table.
 * While reading, a numbered copy of each line is fed into an MD5 digest. At the end the digest is
 * compared with the file's integrity value, and the engine and version lines are checked. Only
 * when all three checks pass are the kept values copied into the run's settings and the run's mode
 * lowered to the file's; includes recurse through one shared chain of open files, which bounds
 * their depth and refuses cycles.
 */
#include "analysis_driver/config.h"

#include "analysis_driver/config_reading.h"
#include "analysis_driver/digest.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <md5.h>
#include <sys/stat.h>

namespace hessel {
namespace {

constexpr int LINE_BUFFER = 8192;
// Marks a letter that does not appear in the spec; 0 means it appeared plain, and 1 means it
// appeared after '!'.
constexpr int NOT_MENTIONED = 2;

// The access-code digest stays out of debug output.
std::string shown_line(const config_line& line)
{
    if (line.key() == "auth.key")
        return line.key() + ":" + line.spec() + ":(hidden)";
    return line.whole;
}

bool is_mode_letter(int c)
{
    return c == 'c' || c == 'e' || c == 'o';
}

// True when the line applies in the file's current mode under the given switches.
bool spec_applies(config_reading& r, const std::string& spec)
{
    // There is one slot per byte value, so any character in a spec can act as a letter.
    int opt_negate[256];
    std::fill(std::begin(opt_negate), std::end(opt_negate), NOT_MENTIONED);
    debug_line(3, "[config_read]: setting options from '%s', mode is '%c'", spec.c_str(), mode_letter(r.mode));
    bool negate = false;
    // A '!' applies only to the letter right after it: in '!xq', x is negated and q is not.
    for (char ch : spec) {
        if (ch == '!') {
            negate = true;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(ch);
        opt_negate[c] = negate ? 1 : 0;
        negate = false;
        debug_line(3, "[config_read]: opt_negate['%c'] = %d", ch, opt_negate[c]);
    }
    // The value 2 means no mode letter has been seen yet, so a spec made only of switch letters
    // passes the mode check.
    int mode_ok = 2;
    for (int c = 0; c < 256; ++c) {
        if (opt_negate[c] == NOT_MENTIONED)
            continue;
        debug_line(3, "[config_read] checking '%s' (negate %d)", cmap(c).c_str(), opt_negate[c]);
        // Mode letters are decided by match alone, and the line applies if any of them names the
        // current mode. For example, spec 'co' in mode 'o' sets 0 at 'c' and then 1 at 'o'.
        if (is_mode_letter(c)) {
            if (r.mode == mode_number(static_cast<char>(c)))
                mode_ok = 1;
            else if (mode_ok == 2)
                mode_ok = 0;
            debug_line(3, "...mode_ok=%d flag_ok=%d", mode_ok, 1);
        } else if (!driver.option_switch[c].empty()) {
            // Only letters bound to a switch by an option line are checked; all other letters are
            // passed over.
            int swi = h_exists(driver.switch_table, driver.option_switch[c].c_str());
            int req = r.option_req[c];
            debug_line(3, "[config_read] doing unclaimed, swi=%d req=%d negate=%d", swi, req, opt_negate[c]);
            // A requirement of 2 removes this letter from the check.
            if (req == 2)
                continue;
            // The line is rejected only when all three values are 0: the letter is plain, its
            // requirement is 0 and its switch was not given. Either a '!' or a given switch keeps
            // the line.
            if (opt_negate[c] + req + swi == 0)
                return false;
            debug_line(3, "...mode_ok=%d flag_ok=%d", mode_ok, 1);
        }
    }
    return mode_ok != 0;
}

std::string hex_digest(MD5_CTX& md5)
{
    unsigned char digest[16];
    // MD5Final ends the context, so the digest can be taken only once per read.
    MD5Final(digest, &md5);
    return to_hex(digest, sizeof digest);
}

void check_and_commit(config_reading& r, const std::string& digest)
{
    auto kept = [&](const char* key) -> const std::string* {
        auto it = r.kept.find(key);
        return it == r.kept.end() ? nullptr : &it->second;
    };
    if (const std::string* want = kept("integrity")) {
        debug_line(1, "[config_read] Integrity check, expected %s, calculated %s", want->c_str(), digest.c_str());
        // These flags reach the record the caller returns, because r.rec refers to it.
        r.rec.flags |= CONFIG_INTEGRITY;
        if (*want == digest)
            r.rec.flags |= CONFIG_INTEGRITY_OK;
    }
    if (const std::string* engine = kept("vedrix.engine")) {
        r.rec.flags |= CONFIG_ENGINE;
        debug_line(1, "[config_read] Engine comparison: prog %s cfg %s", ENGINE_VERSION, engine->c_str());
        if (*engine == ENGINE_VERSION)
            r.rec.flags |= CONFIG_ENGINE_OK;
    }
    if (kept("vedrix.version"))
        r.rec.flags |= CONFIG_VERSION;
    // Kept values and the mode change are committed only when the version, integrity and engine
    // checks all passed; otherwise no kept value is committed.
    if ((r.rec.flags & CONFIG_VALID) != CONFIG_VALID)
        return;
    for (const char* const* key = committed_keys; *key; ++key)
        if (const std::string* v = kept(*key))
            driver.settings[*key] = *v;
    // Mode numbers rise from open to eng, so a valid file can only lower the run's mode. For
    // example, a run in eng (3) with a file in cts (2) ends in cts.
    driver.operating_mode = std::min(driver.operating_mode, r.mode);
    debug_line(1, "[config_read] mode is now '%c'", mode_letter(driver.operating_mode));
}

bool include_refused(const char* path, FILE* f, include_chain& chain)
{
    struct stat st{};
    // Files are matched by device and inode, so a different path or a link to a file already being
    // read is still refused. When fstat fails, the identity is recorded as 0,0.
    if (fstat(fileno(f), &st) != 0)
        st.st_dev = st.st_ino = 0;
    for (const auto& [dev, ino] : chain)
        if (dev == st.st_dev && ino == st.st_ino) {
            error_line("Include of '%s' refused: the file is already being read.", path);
            return true;
        }
    // The reader pops this entry once the file is read, so the chain holds only files that are
    // still being read.
    chain.emplace_back(st.st_dev, st.st_ino);
    return false;
}

}  // namespace

config_record config_alloc(const char* path)
{
    config_record rec;
    rec.path = path ? path : "";
    return rec;
}

config_record read_config_file(const char* path, include_chain& chain)
{
    config_record rec = config_alloc(path);
    if (!path || !*path) {
        rec.flags |= CONFIG_OPEN_FAILED;
        rec.error = ENOENT;
        return rec;
    }
    // The chain holds every enclosing file that is still being read, so its size bounds how deeply
    // includes can nest.
    if (static_cast<int>(chain.size()) > MAX_INCLUDE_DEPTH) {
        error_line("Include of '%s' refused: includes nested deeper than %d.", path, MAX_INCLUDE_DEPTH);
        rec.flags |= CONFIG_OPEN_FAILED;
        rec.error = ELOOP;
        return rec;
    }
    debug_line(1, "[config_read] Loading config file '%s'", path);
    FILE* f = fopen(path, "r");
    // A folder opens for reading here; it is refused as the system would refuse it.
    struct stat st;
    if (f && fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(f);
        f = nullptr;
        errno = EISDIR;
    }
    if (!f) {
        // errno is saved straight away, because the debug call that follows could change it.
        int e = errno;
        debug_line(1, "[config_read] Can't open config file '%s': %s(%d)", path, strerror(e), e);
        rec.flags |= CONFIG_OPEN_FAILED;
        rec.error = e;
        return rec;
    }
    if (include_refused(path, f, chain)) {
        fclose(f);
        rec.flags |= CONFIG_OPEN_FAILED;
        rec.error = ELOOP;
        return rec;
    }

    MD5_CTX md5;
    MD5Init(&md5);
    int number = 0;
    // The file starts in the run's current mode, and a mode line can lower that mode for the lines
    // after it.
    config_reading r{rec, chain, driver.operating_mode, {}, {}};
    char buf[LINE_BUFFER];
    while (fgets(buf, sizeof buf, f)) {
        // Comment lines are skipped before numbering, so they neither apply nor enter the digest.
        if (buf[0] == '#' || buf[0] == '\0')
            continue;
        std::string text = buf;
        // Integrity lines stay out of the digest, because they carry the expected digest. Every
        // other line is hashed as its decimal sequence number, counting from 0, followed by its
        // text without the line end; the first hashed line feeds '0' and then its text.
        if (text.compare(0, 10, "integrity:") != 0) {
            strip_eol(text);
            char num[16];
            int n = snprintf(num, sizeof num, "%d", number++);
            MD5Update(&md5, reinterpret_cast<const unsigned char*>(num), static_cast<size_t>(n));
            MD5Update(&md5, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        }
        config_line line{text, split(text, ':', 6)};
        // A line with an empty spec applies in every mode.
        if (!line.spec().empty() && !spec_applies(r, line.spec())) {
            debug_line(3, "Punting '%s' for mode '%c', spec '%s'", shown_line(line).c_str(), mode_letter(r.mode),
                       line.spec().c_str());
            continue;
        }
        apply_key(r, line);
    }
    fclose(f);
    chain.pop_back();
    check_and_commit(r, hex_digest(md5));
    return rec;
}

config_record config_read(const char* path)
{
    include_chain chain;
    return read_config_file(path, chain);
}

}  // namespace hessel
