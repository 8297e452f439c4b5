/*
 * Fetches the second-stage program and the update file that the control file lists for one
 * architecture, and checks each against its expected MD5 digest and size. download_update looks up
 * six control-file entries through the needed_entries table and reduces both server-given names to
 * plain local names with local_name. It then downloads the second stage and checks it through
 * verify, file_read and check_hash, and only after that makes it executable and fetches and checks
 * the update. Each downloaded path joins the caller's delete list as soon as the file exists, and
 * both paths are stored in the control record for the launch step.
 */
#include "updater/download.h"

#include "analysis_driver/digest.h"
#include "analysis_driver/text.h"
#include "analysis_driver/url.h"
#include "updater/globals.h"
#include "updater/messages.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <md5.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pavick {
namespace {

// What the control file must give for the architecture, in the order it is looked up.
struct needed_entry {
    // Pointer to a per-architecture table member of the control record; download_update reads it
    // as control.*table.
    hessel::hash_table updater_config::*table;
    const char* missing;
};

// The row order must match the enum below, because entry[i] is filled from row i: reordering one
// without the other would pair names with the wrong hashes and sizes.
const needed_entry needed_entries[] = {
    {&updater_config::stage2_files, "No stage2 file to download."},
    {&updater_config::stage2_hashes, "No stage2 hash defined."},
    {&updater_config::stage2_sizes, "No stage2 size."},
    {&updater_config::update_files, "No update file to download."},
    {&updater_config::update_hashes, "No update hash defined."},
    {&updater_config::update_sizes, "No update size."},
};
// ENTRIES equals the row count, 6, and sizes the entry array in download_update.
enum { STAGE2_NAME, STAGE2_HASH, STAGE2_SIZE, UPDATE_NAME, UPDATE_HASH, UPDATE_SIZE, ENTRIES };

// Digests the buffer in one pass; to_hex turns the 16 raw bytes into text so it can be compared
// with the digest string from the control file.
std::string md5_of(const unsigned char* data, size_t size)
{
    MD5_CTX md5;
    MD5Init(&md5);
    MD5Update(&md5, data, size);
    unsigned char digest[16];
    MD5Final(digest, &md5);
    return hessel::to_hex(digest, sizeof digest);
}

// Reads the downloaded file and checks it; false after `fail` and the error.
bool verify(const std::string& path, const char* name, const char* size, const char* digest)
{
    std::vector<unsigned char> data;
    // On a read failure, fail comes first so that "failed." ends the line of dots before the error
    // text appears.
    if (std::optional<std::string> why = file_read(path.c_str(), data)) {
        fail();
        print_error("%s", why->c_str());
        return false;
    }
    // The size text is parsed in base 10 by atox; the result is true only when check_hash finds
    // both the digest and the size right.
    return check_hash(data.data(), data.size(), name, hessel::atox(size, 10), digest) == 1;
}

}  // namespace

// Walks the name once and collects the current component, which each separator or the terminator
// ends. A ".." anywhere rejects the whole name, so "a/../b" gives none, while "dir\file.bin" gives
// "file.bin" and "a/" gives none.
std::optional<std::string> local_name(const char* name)
{
    if (!name)
        return std::nullopt;
    std::string last;
    for (const char* p = name;; ++p) {
        if (*p && *p != '/' && *p != '\\') {
            last += *p;
            continue;
        }
        // This test also runs at the terminator, so a trailing ".." is caught before the loop
        // ends.
        if (last == "..")
            return std::nullopt;
        if (!*p)
            break;
        last.clear();
    }
    if (last.empty() || last == ".")
        return std::nullopt;
    return last;
}

std::string url_for_display(const char* url)
{
    std::string u = url ? url : "";
    size_t scheme = u.find("://");
    if (scheme == std::string::npos)
        return u;
    size_t host = scheme + 3;
    size_t end = u.find_first_of("/?#", host);
    // The search stops at the first "/", "?" or "#", so an "@" that appears only in the path is
    // left alone.
    size_t at = u.rfind('@', end == std::string::npos ? u.size() : end);
    if (at == std::string::npos || at < host)
        return u;
    return u.erase(host, at + 1 - host);
}

int download_update(updater_config& control, const char* base_url, const char* dir, const char* architecture,
                    int timeout, hessel::string_list& delete_list)
{
    const char* entry[ENTRIES];
    for (int i = 0; i < ENTRIES; ++i) {
        // A null lookup means the control file has no such entry for this architecture; all six
        // are checked before any network traffic.
        entry[i] = hessel::h_get(control.*needed_entries[i].table, architecture);
        if (!entry[i]) {
            print_error("%s", needed_entries[i].missing);
            return 3;
        }
    }
    // Server names never choose where a file lands: only a plain name inside `dir`.
    std::optional<std::string> stage2_local = local_name(entry[STAGE2_NAME]);
    std::optional<std::string> update_local = local_name(entry[UPDATE_NAME]);
    if (!stage2_local || !update_local) {
        // Names the rejected entry: the stage2 name when that one failed, else the update name.
        print_error("Unsafe file name '%s', update aborted.", entry[stage2_local ? UPDATE_NAME : STAGE2_NAME]);
        return 3;
    }
    // The second download would replace the checked second stage.
    if (*stage2_local == *update_local) {
        print_error("Files '%s' and '%s' would both be saved as '%s', update aborted.", entry[STAGE2_NAME],
                    entry[UPDATE_NAME], stage2_local->c_str());
        return 3;
    }
    // Stored in the control record so that install can pass both paths to launch_stage2.
    control.stage2_path = std::string(dir) + "/" + *stage2_local;
    control.update_path = std::string(dir) + "/" + *update_local;
    // Messages show the form without credentials; the request itself uses base_url unchanged.
    std::string shown = url_for_display(base_url);

    progress();
    print_debug("[download_update] Downloading UpdateStage2 executable '%s' from '%s'.", entry[STAGE2_NAME],
                shown.c_str());
    if (std::optional<std::string> why =
            hessel::get_url(base_url, entry[STAGE2_NAME], nullptr, timeout, control.stage2_path->c_str())) {
        fail();
        print_error("%s", why->c_str());
        return 3;
    }
    // Queued right after the download, so clean_up removes the file even when its check fails.
    hessel::q_insert(delete_list, control.stage2_path->c_str());
    progress();
    print_debug("[download_update] Verifying UpdateStage2 executable '%s'.", entry[STAGE2_NAME]);
    // The check comes before chmod, so a file with a wrong digest or size is never made
    // executable.
    if (!verify(*control.stage2_path, entry[STAGE2_NAME], entry[STAGE2_SIZE], entry[STAGE2_HASH]))
        return 3;
    // 0700 gives only the owner read, write and execute.
    if (chmod(control.stage2_path->c_str(), 0700) != 0) {
        fail();
        print_error("Can't make '%s' executable: %s", control.stage2_path->c_str(), strerror(errno));
        return 3;
    }

    progress();
    print_debug("[download_update] Downloading update '%s' from '%s'", entry[UPDATE_NAME], shown.c_str());
    if (std::optional<std::string> why =
            hessel::get_url(base_url, entry[UPDATE_NAME], nullptr, timeout, control.update_path->c_str())) {
        fail();
        print_error("Can't download %s: %s", entry[UPDATE_NAME], why->c_str());
        return 3;
    }
    hessel::q_insert(delete_list, control.update_path->c_str());
    progress();
    print_debug("[download_update] Verifying update '%s'.", entry[UPDATE_NAME]);
    return verify(*control.update_path, entry[UPDATE_NAME], entry[UPDATE_SIZE], entry[UPDATE_HASH]) ? 0 : 3;
}

int check_hash(const unsigned char* data, size_t size, const char* name, int expected_size,
               const char* expected_digest)
{
    // The digest is compared first, so a file wrong in both digest and size reports only the
    // digest.
    std::string digest = md5_of(data, size);
    bool quiet = flags & FLAG_QUIET;
    if (digest != expected_digest) {
        fail();
        print_error("MD5 hash for %s is incorrect, update aborted.", name);
        // Quiet mode keeps the headline but leaves out the expected and actual values.
        if (!quiet) {
            print_error("       Should be: %s", expected_digest);
            print_error("       Is:        %s", digest.c_str());
        }
        return 0;
    }
    // Widened to long long so that a large size_t is not compared as a truncated int.
    if (static_cast<long long>(size) != expected_size) {
        fail();
        print_error("File size for %s is incorrect, update aborted.", name);
        if (!quiet) {
            print_error("       Should be: %d", expected_size);
            print_error("       Is:        %d", static_cast<int>(size));
        }
        return 0;
    }
    return 1;
}

// Sizes the buffer from stat, then reads until it is full. Files above INT_MAX bytes are refused
// with the EFBIG message, because the size is kept as an int.
std::optional<std::string> file_read(const char* path, std::vector<unsigned char>& data)
{
    print_debug("Reading '%s' ...", path);
    struct stat st{};
    if (stat(path, &st) != 0)
        return hessel::format_text("Can't stat '%s': %s", path, strerror(errno));
    if (st.st_size > INT_MAX)
        return hessel::format_text("Can't read '%s': %s", path, strerror(EFBIG));
    int size = static_cast<int>(st.st_size);
    if (debugf > 1)
        print_debug("[stat] File size is %d", size);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return hessel::format_text("Can't open '%s' for reading: %s", path, strerror(errno));
    std::vector<unsigned char> buf(static_cast<size_t>(size));
    size_t done = 0;
    while (done < buf.size()) {
        ssize_t n = read(fd, buf.data() + done, buf.size() - done);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // a file that shrank since its size was taken is an error, not short data
            std::string why = n == 0 ? "the file ended early" : strerror(errno);
            close(fd);
            return hessel::format_text("Can't read '%s' at offset 0x%X: %s", path, static_cast<unsigned>(done),
                                       why.c_str());
        }
        done += static_cast<size_t>(n);
        if (debugf > 2)
            print_debug("file_read] read %d byte chunk", static_cast<int>(n));
    }
    close(fd);
    // The caller's vector is replaced only on success, so on any error it keeps its old contents.
    data.swap(buf);
    print_debug("[file_read] %d bytes read", size);
    return std::nullopt;
}

}  // namespace pavick
