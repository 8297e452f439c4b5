#include "target64/redirect64.h"

#include "framework/redirect.h"
#include "framework/state.h"
#include "target64/bodies64.h"
#include "msfmt/msfmt.h"
#include "target64/typed_read.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brendl {
namespace t64 {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isFlag(char c) { return c != '\0' && std::strchr("-+0 #", c) != nullptr; }

}  // namespace

void rewritePtrFormat(const char* source, std::string& destination) {
    if (!source) {
        std::fputs("Null input format string!", stdout);
        return;
    }
    destination.clear();
    const char* p = source;
    auto copyWhile = [&](bool (*accept)(char)) {
        while (accept(*p))
            destination += *p++;
    };
    while (*p) {
        if (*p != '%') {
            destination += *p++;
            continue;
        }
        destination += *p++;
        copyWhile(isFlag);
        copyWhile(isDigit);
        if (*p == '.') {
            destination += *p++;
            copyWhile(isDigit);
        }
        if (*p == 'l' || *p == 'L')
            destination += *p++;
        if (*p == '#')
            destination += *p++;
        if (*p == 'p') {
            destination += "I64x";
            ++p;
        } else if (*p) {
            destination += *p++;
        }
    }
}

namespace {

// The pointer width as the first call after a load found it; a failed request counts as an answer
// (32-bit), so a host that refuses the request is not asked on every Output call.
enum class LoadAnswer { NotAsked, Bits32, Bits64 };
LoadAnswer loadAnswer = LoadAnswer::NotAsked;
const ResetHook resetLoadAnswer([] { loadAnswer = LoadAnswer::NotAsked; });

bool targetIs64() {
    if (loadAnswer == LoadAnswer::NotAsked)
        loadAnswer = IsPtr64() ? LoadAnswer::Bits64 : LoadAnswer::Bits32;
    return loadAnswer == LoadAnswer::Bits64;
}

}  // namespace

void markRedirectLoad() { loadAnswer = LoadAnswer::NotAsked; }

// The formats of a 64-bit target have their "%p" rewritten. "%p" takes a 64-bit argument in this
// flavour either way, and renders as "%I64x" does (msfmt), so the file shows what the screen
// shows. One Output call is written whole, however long it is.
void redirectDprintf(const char* format, ...) {
    std::string rewritten;
    const char* used = format;
    if (targetIs64()) {
        rewritePtrFormat(format, rewritten);
        used = rewritten.c_str();
    }
    va_list args;
    va_start(args, format);
    std::string text = msfmt::vformatString(used, args, {msfmt::PointerWidth::Bits64});
    va_end(args);
    redirectWrite(text);
}

}  // namespace t64
}  // namespace brendl
