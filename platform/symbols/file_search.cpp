/*
 * Splits a ";"-separated search path into trimmed folders and looks file names up in them. Names
 * are matched without regard to letter case, but an exact match is preferred. findOnPath walks the
 * folders in order through findInFolder and returns the first hit, while baseName and folderOf
 * pick paths apart.
 */
#include "symbols/file_search.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace symbols {
namespace {

// Only regular files count; a directory or a missing path gives false.
bool isFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string join(const std::string& folder, const std::string& name)
{
    // For example, join("", "a") is "a" and join("/x/", "a") is "/x/a".
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::vector<std::string> splitSearchPath(const std::string& searchPath)
{
    std::vector<std::string> folders;
    std::size_t start = 0;
    // The "<=" lets the piece after the last ";" be read. Pieces are trimmed of spaces and tabs
    // and dropped when empty, so "a; ;b" gives {"a", "b"} and "" gives nothing.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(';', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string f = searchPath.substr(start, end - start);
        while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.pop_back();
        while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.erase(0, 1);
        if (!f.empty()) folders.push_back(f);
        start = end + 1;
    }
    return folders;
}

std::string findInFolder(const std::string& folder, const std::string& name)
{
    // A name holding "/" could reach outside the folder, so it is refused.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::string exact = join(folder, name);
    if (isFile(exact)) return exact;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    std::string best;
    while (dirent* e = ::readdir(dir)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        // readdir's order is unspecified, so the smallest matching name in byte order is kept,
        // which gives the same answer each time.
        if ((best.empty() || e->d_name < best) && isFile(join(folder, e->d_name))) best = e->d_name;
    }
    ::closedir(dir);
    return best.empty() ? std::string() : join(folder, best);
}

std::string findOnPath(const std::string& searchPath, const std::string& name)
{
    if (name.find('/') != std::string::npos) return isFile(name) ? name : std::string();
    for (const std::string& folder : splitSearchPath(searchPath)) {
        std::string found = findInFolder(folder, name);
        if (!found.empty()) return found;
    }
    return {};
}

std::string baseName(const std::string& path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path)
{
    std::size_t slash = path.find_last_of('/');
    // For example, "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace symbols
