#include "zfile.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace wexam {

namespace {

constexpr size_t kPlainBuffer = 1 << 16;

// A part that cannot be read to its end is not silently taken as complete.
void report_read_error(zfile* z, const std::string& text) {
    std::fprintf(stderr, "Read error: %s\n", text.c_str());
    z->failed = true;
}

bool is_missing(int err) { return err == ENOENT || err == ENOTDIR; }

// A missing part is the normal end of a rotation; one that is there but cannot be read is
// reported with the system's text. Returns false.
bool not_opened(zfile* z, const std::string& name, int err) {
    if (!is_missing(err))
        report_read_error(z, name + ": " + std::strerror(err));
    return false;
}

bool is_directory(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Opens a plain part; on failure returns false with the system's error in *err.
bool try_plain(zfile* z, const std::string& name, int* err) {
    if (is_directory(name)) {
        *err = EISDIR;
        return false;
    }
    z->plain = std::fopen(name.c_str(), "rb");
    if (!z->plain) {
        *err = errno;
        return false;
    }
    std::setvbuf(z->plain, nullptr, _IOFBF, kPlainBuffer);
    z->part = name;
    return true;
}

bool open_plain(zfile* z, const std::string& name) {
    int err = 0;
    return try_plain(z, name, &err) || not_opened(z, name, err);
}

bool open_compressed(zfile* z, const std::string& name) {
    if (is_directory(name))
        return not_opened(z, name, EISDIR);
    errno = 0;
    z->gz = gzopen(name.c_str(), "rb");
    if (!z->gz)
        return not_opened(z, name, errno ? errno : ENOMEM);
    z->part = name;
    return true;
}

// Skips the rest of a plain part's line after a piece that did not end it; true when more
// than its newline was left.
bool skip_plain_rest(FILE* f) {
    int c = std::getc(f);
    if (c == '\n' || c == EOF)
        return false;
    while (c != '\n' && c != EOF)
        c = std::getc(f);
    return true;
}

// zgets on a compressed part: gathers one line from the decompression buffer. Returns true
// when a line is in the caller's buffer, false when the part ended with nothing gathered.
bool gets_compressed(char* buffer, int size, zfile* z) {
    int gathered = 0;
    for (;;) {
        znextbuffer(z);
        if (z->fill <= 0) {
            znextfile(z);
            znextbuffer(z);
            if (gathered == 0)
                return false;
            buffer[gathered] = '\0';
            return true;
        }
        char* start = z->buf + z->pos;
        int avail = z->fill - z->pos;
        auto* nl = static_cast<char*>(std::memchr(start, '\n', static_cast<size_t>(avail)));
        int take = nl ? static_cast<int>(nl - start) + 1 : avail;
        int room = size - 1 - gathered;
        int copy = take < room ? take : room;
        std::memcpy(buffer + gathered, start, static_cast<size_t>(copy));
        gathered += copy;
        z->pos += take;
        // Dropping only the newline keeps the whole line.
        if (take - copy > (nl ? 1 : 0))
            z->cut = true;
        if (nl) {
            buffer[gathered] = '\0';
            return true;
        }
    }
}

} // namespace

zfile* zopen(const char* name) {
    auto* z = new (std::nothrow) zfile;
    if (!z)
        return nullptr;
    z->base = name;
    int err = 0;
    if (try_plain(z, z->base, &err) || open_compressed(z, z->base + ".gz"))
        return z;
    // The log the user named is not there in either form: said with the plain form's error,
    // unless its compressed form is there and has been reported already.
    if (!z->failed)
        std::fprintf(stderr, "%s: %s\n", name, std::strerror(err));
    z->failed = true;
    return z;
}

int zuncompress(zfile* z, int value) {
    int previous = z->follow;
    z->follow = value;
    return previous;
}

char* zgets(char* buffer, int size, zfile* z) {
    if (size < 2)
        return nullptr;
    z->cut = false;
    for (;;) {
        if (z->end)
            return nullptr;
        if (z->plain) {
            if (std::fgets(buffer, size, z->plain)) {
                size_t n = std::strlen(buffer);
                if (n == static_cast<size_t>(size - 1) && buffer[n - 1] != '\n')
                    z->cut = skip_plain_rest(z->plain);
                return buffer;
            }
            if (std::ferror(z->plain))
                report_read_error(z, z->part + ": " + std::strerror(errno));
            znextfile(z);
            znextbuffer(z);
            continue;
        }
        if (z->gz) {
            if (gets_compressed(buffer, size, z))
                return buffer;
            continue;
        }
        z->end = true;
        return nullptr;
    }
}

void znextbuffer(zfile* z) {
    if (z->pos < z->fill || !z->gz)
        return;
    int n = gzread(z->gz, z->buf, kZBufferSize);
    int code = Z_OK;
    const char* text = n > 0 ? nullptr : gzerror(z->gz, &code);
    // A cut-off part ends like a whole one (0 bytes) but leaves an error behind;
    // zlib's text already names the part.
    if (code != Z_OK)
        report_read_error(z, text ? text : "");
    if (n < 0)
        n = 0;
    z->pos = 0;
    z->fill = n;
    z->buf[n] = '\0';
}

void znextfile(zfile* z) {
    if (z->plain) {
        std::fclose(z->plain);
        z->plain = nullptr;
    }
    if (z->gz) {
        gzclose_r(z->gz);
        z->gz = nullptr;
    }
    if (z->follow) {
        ++z->rotation;
        if (!zcheck(z) && z->rotation == 0) {
            z->rotation = 1;
            zcheck(z);
        }
    }
    z->pos = -1;
    z->fill = -1;
}

bool zcheck(zfile* z) {
    std::string name = z->base + "." + std::to_string(z->rotation);
    return open_plain(z, name) || open_compressed(z, name + ".gz");
}

void zclose(zfile* z) {
    if (!z)
        return;
    if (z->plain)
        std::fclose(z->plain);
    if (z->gz)
        gzclose_r(z->gz);
    delete z;
}

} // namespace wexam
