/*
 * Reads and writes name=text values in an INI-style file with one section per key. Each call
 * parses the whole file into Line records with readLines, finds the key's section with findSection
 * and sectionEnd, and compares names without regard to case. writeValue holds an exclusive flock
 * on a separate .lock file, rereads the file, edits the lines so comments and foreign lines
 * survive, and replaceFile writes a temporary file and renames it over the store. readValue takes
 * no lock. The file's location comes from path(), guarded by pathMutex.
 */
#include "registry/registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace registry {
namespace {

std::mutex pathMutex;
// The override set by setPath; an empty text means none, so path() falls back to the environment
// or the default.
std::string chosenPath;

bool sameName(std::string_view a, std::string_view b)
{
    // The length check comes first, so strncasecmp never reads past either view. Example: "Global"
    // matches "GLOBAL".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool hasAny(std::string_view s, const char* chars)
{
    // The length includes the terminator of chars, so a NUL inside s also counts as a forbidden
    // character.
    return s.find_first_of(std::string_view(chars, std::strlen(chars) + 1)) != std::string_view::npos;
}

// A line of the file, told apart once so that the rewrite keeps everything it does not touch.
struct Line {
    std::string text;
    bool section = false;
    // The name is the text between '[' and the last ']'. Example: "[Key] ; c" gives "Key".
    std::string_view sectionName() const { return std::string_view(text).substr(1, text.rfind(']') - 1); }
};

bool isSection(const std::string& t) { return t.size() >= 2 && t[0] == '[' && t.find(']') != std::string::npos; }

// The name of a value line, or empty for comments and other lines.
std::string_view valueName(const std::string& t)
{
    // An empty result never matches a requested name, because validName rejects names that trim to
    // empty.
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') return {};
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return {};
    return trim(std::string_view(t).substr(0, eq));
}

// Lines are appended to what is already in the vector. A trailing '\r' is dropped so files with
// CRLF line ends read the same. A final newline does not add an empty line, because the loop ends
// when start reaches the end of the data. The return value is 0 or the errno of open or read.
int readLines(const std::string& file, std::vector<Line>* lines)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            return e;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string t = data.substr(start, end - start);
        if (!t.empty() && t.back() == '\r') t.pop_back();
        Line line{t, isSection(t)};
        lines->push_back(std::move(line));
        start = end + 1;
    }
    return 0;
}

// Index of the key's section line, or lines.size().
std::size_t findSection(const std::vector<Line>& lines, std::string_view key)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].section && sameName(lines[i].sectionName(), key)) return i;
    return lines.size();
}

// End of the section that starts at index start (the next section line or the end).
std::size_t sectionEnd(const std::vector<Line>& lines, std::size_t start)
{
    std::size_t i = start + 1;
    while (i < lines.size() && !lines[i].section) ++i;
    return i;
}

// Creates parent folders before the folder itself. An existing non-folder gives ENOTDIR, and
// EEXIST from a concurrent creation is accepted. The slash > 0 test stops the recursion at a
// root-level name such as "/x".
int mkdirs(const std::string& dir)
{
    if (dir.empty()) return 0;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    std::size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        int e = mkdirs(dir.substr(0, slash));
        if (e) return e;
    }
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return errno;
    return 0;
}

// Loops over partial writes and retries on EINTR.
int writeAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes the lines to a temporary file beside the store and renames it over the store.
int replaceFile(const std::string& file, const std::vector<Line>& lines)
{
    std::string data;
    for (const Line& l : lines) data += l.text + "\n";
    std::string temp = file + ".XXXXXX";
    // mkstemp creates the file with mode 0600, so fchmod widens it to match a normal store file.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return errno;
    int e = writeAll(fd, data);
    if (!e && ::fchmod(fd, 0644) != 0) e = errno;
    // The data is synced before the rename, so the renamed file holds the full contents.
    if (!e && ::fsync(fd) != 0) e = errno;
    if (::close(fd) != 0 && !e) e = errno;
    if (!e && ::rename(temp.c_str(), file.c_str()) != 0) e = errno;
    // On any failure the temporary file is removed and the store is left as it was.
    if (e) ::unlink(temp.c_str());
    return e;
}

// A ']' would end the section name early, and a line break would split the header.
bool validKey(const std::string& key) { return !trim(key).empty() && !hasAny(key, "]\n\r"); }

bool validName(const std::string& name)
{
    // An '=' would split the line. A leading '[', ';' or '#' would make it read as a section or a
    // comment.
    return !trim(name).empty() && !hasAny(name, "=\n\r") && name[0] != '[' && name[0] != ';' && name[0] != '#';
}

}  // namespace

std::string path()
{
    std::lock_guard<std::mutex> lock(pathMutex);
    if (!chosenPath.empty()) return chosenPath;
    const char* env = std::getenv(kPathVariable);
    return env && *env ? env : kDefaultPath;
}

void setPath(const std::string& file)
{
    std::lock_guard<std::mutex> lock(pathMutex);
    chosenPath = file;
}

// The value is everything after the first '=', untrimmed, so "a = b" yields " b". The key and name
// are trimmed for lookup, and the first matching line in the section wins.
int readValue(const std::string& key, const std::string& name, std::string* text)
{
    if (!validKey(key) || !validName(name)) return EINVAL;
    std::vector<Line> lines;
    if (int e = readLines(path(), &lines)) return e;
    std::size_t s = findSection(lines, trim(key));
    if (s == lines.size()) return ENOENT;
    std::size_t end = sectionEnd(lines, s);
    for (std::size_t i = s + 1; i < end; ++i) {
        if (!sameName(valueName(lines[i].text), trim(name))) continue;
        *text = lines[i].text.substr(lines[i].text.find('=') + 1);
        return 0;
    }
    return ENOENT;
}

int writeValue(const std::string& key, const std::string& name, const std::string& text)
{
    if (!validKey(key) || !validName(name) || hasAny(text, "\n\r")) return EINVAL;
    std::string file = path();
    std::size_t slash = file.rfind('/');
    if (slash != std::string::npos && slash > 0)
        if (int e = mkdirs(file.substr(0, slash))) return e;

    // The lock lives beside the store: the store itself is replaced by every write.
    int lockFd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) return errno;
    // Waits for the lock, retrying when a signal interrupts, so writers take their turns.
    while (::flock(lockFd, LOCK_EX) != 0)
        if (errno != EINTR) {
            int e = errno;
            ::close(lockFd);
            return e;
        }

    std::vector<Line> lines;
    int e = readLines(file, &lines);
    // A missing file counts as empty, so the first write creates it.
    if (e == ENOENT) e = 0;
    if (!e) {
        std::string entry = std::string(trim(name)) + "=" + text;
        std::size_t s = findSection(lines, trim(key));
        if (s == lines.size()) {
            // A new key's section goes at the end of the file.
            lines.push_back({"[" + std::string(trim(key)) + "]", true});
            lines.push_back({entry});
        } else {
            std::size_t end = sectionEnd(lines, s);
            std::size_t at = end;
            // When several lines have this name, at ends on the last of them.
            for (std::size_t i = s + 1; i < end; ++i)
                if (sameName(valueName(lines[i].text), trim(name))) at = i;
            if (at < end) {
                lines[at].text = entry;
            } else {
                // After the section's last non-blank line, so blank separators stay between sections.
                std::size_t pos = end;
                while (pos > s + 1 && trim(lines[pos - 1].text).empty()) --pos;
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), Line{entry});
            }
        }
        e = replaceFile(file, lines);
    }
    ::close(lockFd);
    return e;
}

}  // namespace registry
