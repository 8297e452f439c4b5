// Reading access logs: one request per line, "[...] <duration> ... [<time>] ...".
#pragma once

#include "log_object.h"

#include <cstdint>

namespace wexam {

constexpr int kLineSize = 4096;

// Number of a month abbreviation ("Jan" .. "Dec" give 0 .. 11), -1 when unknown.
int getMonthIndex(const char* abbreviation);

// Reads one log (and its rotated parts when follow is set) into requests. Returns 1 when the
// log was read to its end, 0 when reading stopped at an error. *unreadable (when given) is set
// when the log, or a part of it that is there, could not be opened or read.
int parse(const char* name, Requests& requests, int follow, bool* unreadable = nullptr);

// Outcome of taking one line apart.
enum class LineKind { Request, NoBracket, BadDuration, BadTime };

struct ParsedLine {
    LineKind kind;
    const char* time_text;
    int time_length;
    int32_t duration;
};

// Takes a line apart without converting its time text.
ParsedLine parse_line(const char* line);

// Converts a well-formed time text "dd/Mon/yyyy:hh:mm:ss..." as local time; -1 on failure.
int64_t time_text_seconds(const char* text);

} // namespace wexam
