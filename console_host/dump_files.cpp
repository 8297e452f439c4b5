/*
 * Manages the queue mode's trace dump files: where they live, how old ones are rotated away, and
 * the status log that records dump events. getJtDumpLogOpenString rotates first, keeping
 * jtDumpFileCount minus one dumps, then builds a UTC-stamped name that no existing file has and
 * formats it as a ".logopen" command. deleteOlderDumpFiles relies on names that sort by time, so
 * keeping the greatest names keeps the newest dumps. Paths come from environment variables with
 * built-in defaults, resolved afresh on every call.
 */
#include "dump_files.h"

#include "queue_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace trelvo {

std::string dumpFolder()
{
    const char* env = std::getenv(kDumpFolderVariable);
    std::string folder = env && *env ? env : kDefaultDumpFolder;
    // The folder is never empty here, since an empty variable falls back to the default, so back()
    // is valid.
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::string dumpStatusLog()
{
    const char* env = std::getenv(kDumpLogVariable);
    return env && *env ? std::string(env) : dumpFolder() + "jtdump_log.txt";
}

void writeToLogFile(const char* text)
{
    int fd = ::open(dumpStatusLog().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::size_t length = std::strlen(text);
    // write may accept fewer bytes than asked, so the loop resumes after the accepted part until
    // all is written or an error stops it.
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n <= 0) break;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void deleteOlderDumpFiles(const char* pattern, int keep)
{
    keep = std::clamp(keep, 0, kMaxKeptDumpFiles);
    std::string full = pattern;
    std::size_t slash = full.rfind('/');
    // A pattern without a slash is matched in the current folder.
    std::string folder = slash == std::string::npos ? "./" : full.substr(0, slash + 1);
    std::string filePattern = slash == std::string::npos ? full : full.substr(slash + 1);
    struct stat statusLog{};
    // The status log is recognised by device and inode, not by name, so it is spared even when it
    // matches the pattern under another spelling.
    bool haveStatusLog = ::stat(dumpStatusLog().c_str(), &statusLog) == 0;
    auto isStatusLog = [&](const std::string& path) {
        struct stat st{};
        return haveStatusLog && ::stat(path.c_str(), &st) == 0 && st.st_dev == statusLog.st_dev &&
               st.st_ino == statusLog.st_ino;
    };

    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // The greatest names so far, in descending order.
    std::vector<std::string> slots(static_cast<std::size_t>(keep));
    auto remove = [&](const std::string& name) { ::unlink((folder + name).c_str()); };
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (entry->d_type == DT_DIR || fnmatch(filePattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
        if (isStatusLog(folder + name)) continue;
        bool placed = false;
        // Insertion keeps slots in descending order. With keep 2 and names b, a, c: b fills slot
        // 0; a goes into slot 1; c is not below b, so a is deleted, b shifts down and c takes slot
        // 0.
        for (std::size_t i = 0; i < slots.size() && !placed; ++i) {
            if (slots[i].empty()) {
                slots[i] = name;
                placed = true;
            } else if (strcasecmp(slots[i].c_str(), name.c_str()) <= 0) {
                // The last slot is about to be shifted out, so its file is deleted before it is
                // overwritten.
                if (!slots.back().empty()) remove(slots.back());
                std::move_backward(slots.begin() + static_cast<long>(i), slots.end() - 1, slots.end());
                slots[i] = name;
                placed = true;
            }
        }
        // A name below every full slot, or any match when keep is 0, is deleted at once.
        if (!placed) remove(name);
    }
    ::closedir(dir);
}

void getJtDumpLogOpenString(char* out, std::size_t size) { getJtDumpLogOpenString(out, size, std::time(nullptr)); }

void getJtDumpLogOpenString(char* out, std::size_t size, std::time_t now)
{
    // Counts below the minimum are raised in the shared counter itself, so later callers see the
    // raised value too.
    if (jtDumpFileCount < kMinDumpFileCount) jtDumpFileCount = kMinDumpFileCount;
    std::string folder = dumpFolder();
    // One less than the count is kept, leaving room for the dump about to be opened.
    deleteOlderDumpFiles((folder + "jtdump*.txt").c_str(), jtDumpFileCount - 1);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stem[64];
    // The year is reduced modulo 1000 and every field padded to at least two digits.
    std::snprintf(stem, sizeof stem, "jtdump-%2.2d%2.2d%2.2d-%2.2d%2.2d%2.2d", (utc.tm_year + 1900) % 1000,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // A dump of the same second must not overwrite the earlier one: the later one gets a
    // suffix that sorts after it, so the rotation still keeps the newest.
    std::string name = std::string(stem) + ".txt";
    // Suffixes run _01 to _99; once _99 is reached the loop stops and that name is used whether or
    // not it exists.
    for (int n = 1; n <= kMaxSameSecondDumps && ::access((folder + name).c_str(), F_OK) == 0; ++n) {
        char suffixed[80];
        std::snprintf(suffixed, sizeof suffixed, "%s_%02d.txt", stem, n);
        name = suffixed;
    }
    std::snprintf(out, size, ".logopen %s%s", folder.c_str(), name.c_str());
}

}  // namespace trelvo
