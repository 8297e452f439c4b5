/*
 * Turns login-accounting records into the history report. process_record routes each record by
 * mode: -D prints it at once through dump_record, plain mode saves every kind that has a report
 * word, and -C runs kCombineSteps. Those steps pair boots with the next boot or shutdown, and
 * logins with their logout, before saving. print_records then writes the saved entries in reading
 * order, adding an uptime or session length to those that got an end record. All state lives in
 * the Run that is passed along.
 */
#include "records.h"

#include <cstring>
#include <string>

#include "text.h"

namespace ulvek {

namespace {

struct KindWord {
    int32_t kind;
    const char* word;
};
// Kinds missing here have no word: print_entry skips them and plain mode never saves them.
constexpr KindWord kWords[] = {
    {RUN_LVL, "runlevel"},    {BOOT_TIME, "reboot"},      {NEW_TIME, "timechange"},
    {OLD_TIME, "oldtime"},    {LOGIN_PROCESS, "session"}, {USER_PROCESS, "login"},
    {DEAD_PROCESS, "logout"},
};

const char* kind_word(int32_t kind) {
    for (const auto& w : kWords)
        if (w.kind == kind)
            return w.word;
    return nullptr;
}

void debug_event(const Run& run, const char* what, const Record& r) {
    // Debug lines need at least one -d; years print as their last two digits.
    if (run.debugf <= 0)
        return;
    std::tm t = utc_time(ut_time(r));
    std::fprintf(stderr, "DEBUG: %s %d @ %02d/%02d/%02d %02d:%02d:%02d\n", what, ut_type(r),
                 t.tm_mon + 1, t.tm_mday, t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
}

bool same_text(const Record& a, const Record& b, Field f) {
    // strncmp stops at the field size, so fields that fill their whole width without a NUL are
    // compared only within that width.
    return std::strncmp(reinterpret_cast<const char*>(field(a, f)),
                        reinterpret_cast<const char*>(field(b, f)), f.size) == 0;
}

// The nine bytes include the literal's NUL, so the user field must be exactly "shutdown", not just
// start with it.
bool is_shutdown(const Record& r) { return std::memcmp(field(r, kUser), "shutdown", 9) == 0; }

// " on <line>" when the line field is not empty.
std::string on_part(const Record& r) {
    return field(r, kLine)[0] ? " on " + strndup(field(r, kLine), kLine.size) : "";
}

std::string from_part(const Record& r) {
    // Empty when get_netaddr yields no address.
    auto addr = get_netaddr(field(r, kAddr));
    return addr ? " from " + *addr : "";
}

std::string user_or_unknown(const Record& r) {
    std::string user = strndup(field(r, kUser), kUser.size);
    return user.empty() ? "(unknown)" : user;
}

std::string paired(const Saved& s, const char* joint) {
    // Duration from this record's time to its end record's time: an end 3,600 seconds later gives
    // joint + get_duration(3600); unpaired entries get nothing.
    return s.end ? joint + get_duration(ut_time(*s.end) - ut_time(s.rec)) : "";
}

void print_entry(const Saved& s, FILE* out) {
    const Record& r = s.rec;
    int32_t kind = ut_type(r);
    const char* word = kind_word(kind);
    if (!word)
        return;
    std::string stamp = get_stamp(s.tag, utc_time(ut_time(r)), word);
    std::string user = strndup(field(r, kUser), kUser.size);
    switch (kind) {
    case RUN_LVL:
        // For a runlevel record the pid field is printed as the level.
        std::fprintf(out, "%s %s runlevel %d\n", stamp.c_str(), user.c_str(), ut_pid(r));
        break;
    case BOOT_TIME:
        // Boot lines show the host field and, once paired, the uptime up to the next boot or
        // shutdown.
        std::fprintf(out, "%s %s%s\n", stamp.c_str(), strndup(field(r, kHost), kHost.size).c_str(),
                     paired(s, " uptime ").c_str());
        break;
    case NEW_TIME:
    case OLD_TIME:
        std::fprintf(out, "%s %s\n", stamp.c_str(), user_or_unknown(r).c_str());
        break;
    case LOGIN_PROCESS:
    case USER_PROCESS:
        std::fprintf(out, "%s %s pid %d%s%s%s\n", stamp.c_str(), user.c_str(), ut_pid(r),
                     on_part(r).c_str(), from_part(r).c_str(), paired(s, " for ").c_str());
        break;
    case DEAD_PROCESS:
        std::fprintf(out, "%s %s pid %d%s%s\n", stamp.c_str(), user_or_unknown(r).c_str(),
                     ut_pid(r), on_part(r).c_str(), from_part(r).c_str());
        break;
    }
}

} // namespace

void rec_save(Run& run, const Record& r, char tag) { run.saved.push_back({tag, r, nullptr}); }

void rec_match_boot(Run& run, const Record& r, char tag) {
    int32_t kind = ut_type(r);
    // Only a boot, or a runlevel record from user "shutdown", can end an uptime.
    if (kind != BOOT_TIME && !(kind == RUN_LVL && is_shutdown(r)))
        return;
    // Searches newest first for the latest boot with the same tag; if that boot is already paired
    // the search stops, so older boots are never paired here.
    for (auto it = run.saved.rbegin(); it != run.saved.rend(); ++it) {
        if (ut_type(it->rec) != BOOT_TIME || it->tag != tag)
            continue;
        if (it->end)
            return;
        it->end = std::make_unique<Record>(r);
        if (run.debugf > 0)
            std::fprintf(stderr, "DEBUG: Found %d with %d, delta %lld\n", ut_type(it->rec), kind,
                         static_cast<long long>(ut_time(r) - ut_time(it->rec)));
        return;
    }
}

void rec_match_login(Run& run, const Record& r, char tag) {
    if (ut_type(r) != DEAD_PROCESS)
        return;
    for (auto it = run.saved.rbegin(); it != run.saved.rend(); ++it) {
        int32_t kind = ut_type(it->rec);
        // Any saved boot, of any tag, ends the search, so logins saved before the latest boot stay
        // unpaired.
        if (kind == BOOT_TIME)
            return;
        // Pairs the newest unpaired login with the same tag, user and line.
        if (kind != USER_PROCESS || it->end || it->tag != tag || !same_text(it->rec, r, kUser) ||
            !same_text(it->rec, r, kLine))
            continue;
        it->end = std::make_unique<Record>(r);
        if (run.debugf > 0)
            std::fprintf(stderr, "DEBUG: Found %d\n", kind);
        return;
    }
}

namespace {

// What -C does with each kind; other kinds are dropped.
struct CombineStep {
    int32_t kind;
    const char* what; // debug line
    void (*match)(Run&, const Record&, char);
    bool save;
};
// A boot is matched before it is saved, so it closes the previous boot rather than itself;
// runlevel and logout records only close entries and are not kept.
constexpr CombineStep kCombineSteps[] = {
    {RUN_LVL, "Match", rec_match_boot, false},
    {BOOT_TIME, "Save ", rec_match_boot, true},
    {USER_PROCESS, "Save ", nullptr, true},
    {DEAD_PROCESS, "Match", rec_match_login, false},
};

} // namespace

void process_record(Run& run, const Record& r, char tag) {
    // Dump mode prints at once and saves nothing, so print_records later writes at most the
    // header.
    if (run.mode & kDump) {
        dump_record(r);
        return;
    }
    if (!(run.mode & kCombine)) {
        // Kinds that print nothing are never paired either; keeping them only costs memory.
        if (kind_word(ut_type(r)))
            rec_save(run, r, tag);
        return;
    }
    // Each kind appears in at most one step.
    for (const CombineStep& step : kCombineSteps) {
        if (step.kind != ut_type(r))
            continue;
        debug_event(run, step.what, r);
        if (step.match)
            step.match(run, r, tag);
        if (step.save)
            rec_save(run, r, tag);
    }
}

void print_records(const Run& run, FILE* report) {
    // The -H header is one fixed line written before the entries.
    if (run.mode & kHeader)
        std::fprintf(report, "%-26s%-24s0 Version %s (faked by %s)\n", "A", "Sammelr", "1.0.1",
                     "Ulvek");
    for (const Saved& s : run.saved)
        print_entry(s, report);
}

void dump_record(const Record& r) {
    // One byte longer than each field and zero-filled, so the copies stay NUL-terminated even when
    // a field fills its width.
    char id[kId.size + 1] = {};
    char user[kUser.size + 1] = {};
    std::memcpy(id, field(r, kId), kId.size);
    std::memcpy(user, field(r, kUser), kUser.size);
    std::tm t = utc_time(ut_time(r));
    std::printf("%2d %-4.4s %02d/%02d/%02d %02d:%02d:%02d %6d %4d %4d %6d %.32s\n", ut_type(r), id,
                t.tm_mon + 1, t.tm_mday, t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec, ut_pid(r),
                ut_termination(r), ut_exit_status(r), ut_session(r), user);
    if (field(r, kLine)[0])
        std::printf("%25s Line: %.32s\n", "", field_text(r, kLine).c_str());
    if (field(r, kHost)[0])
        std::printf("%25s Host: %.256s\n", "", field_text(r, kHost).c_str());
    std::printf("%25s NetAddr:", "");
    // The address field is printed whole, as hex bytes, whatever it holds.
    for (size_t i = 0; i < kAddr.size; ++i)
        std::printf(" %02x", field(r, kAddr)[i]);
    std::printf("\n");
}

} // namespace ulvek
