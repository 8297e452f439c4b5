/*
 * Makes private temporary directories under a base taken from the TEMPPATH driver variable or the
 * environment, and removes the ramdisk named in the driver's settings. make_temp_dir joins the
 * base and a template, then hands the path to mkdtemp_dir, which fills in the trailing X
 * characters in place.
 */
#include "analysis_driver/temp_dir.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/variables.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace hessel {
namespace {

std::string temp_base()
{
    // TEMPPATH is stored escaped, so it is unescaped before the empty test; an empty value falls
    // through to the environment.
    std::string base = var_get("TEMPPATH");
    unescape(base);
    if (!base.empty())
        return base;
    for (const char* name : {"VEDRIX_CACHE_DIR", "TMP", "TEMP"}) {
        const char* v = getenv(name);
        if (v && *v)
            return v;
    }
    return "/tmp";
}

}  // namespace

std::optional<std::string> make_temp_dir(const char* templ)
{
    if (!templ || !*templ)
        return std::nullopt;
    std::string path = temp_base() + "/" + templ;
    if (!mkdtemp_dir(path)) {
        error_line("Can't make temporary directory %s: %s", path.c_str(), strerror(errno));
        return std::nullopt;
    }
    return path;
}

std::optional<std::string> mkdtemp_dir(std::string& path)
{
    // errno is restored only on success; on failure it keeps the value set by the suffix check or
    // by mkdtemp.
    int saved = errno;
    if (path.size() < 6 || path.compare(path.size() - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return std::nullopt;
    }
    // mkdtemp rewrites its argument, so it gets a writable, terminated copy, which is then copied
    // back into path.
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return std::nullopt;
    path = buf.data();
    errno = saved;
    return path;
}

void create_ramdisk()
{
    error_line("Ramdisk functionality is not supported on Windows!");
}

void destroy_ramdisk()
{
    const std::string* name = setting("ramdisk_name");
    if (!name)
        return;
    debug_line(1, "[destroy_ramdisk] Destroying ramdisk '%s'", name->c_str());
    unlink(name->c_str());
}

}  // namespace hessel
