// !dd64: physical memory as DWORDs, also above 4 GB, read through page-directory entries borrowed
// for the run. The entries a run writes are put back when it ends, unless -m asked for the mapping
// itself.
#include "cache/caqe_records.h"
#include "cache/pde_tools.h"
#include "framework/abort.h"
#include "framework/args.h"
#include "framework/command.h"
#include "framework/command_helpers.h"
#include "framework/flavour_sets.h"
#include "framework/help.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"
#include "framework/target.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace brendl {
namespace {

const HelpRecord kHelp[] = {
    {"!dd64 [-a|-f <PDE index>|-m|-v] <start address> <end address>\n", kFirstPlatform},
};
const HelpRegistration registerHelp(kHelp);

constexpr const char* kBitmapSymbol = "CMM!SYSTEM_PROC_PDE_BITMAP";
constexpr const char* kBitmapName = "SYSTEM_PROC_PDE_BITMAP";
constexpr std::uint64_t kHighestAddress = 0x800000000;  // 32 GB
constexpr std::uint64_t kLargestRange = 0x800000;       // 8 MB
constexpr std::uint64_t kDefaultRange = 0x80;           // 32 DWORDs
constexpr std::uint32_t kLastForcedIndex = 510;         // -f: the second entry is index + 1
constexpr std::uint32_t kBitmapWords = 16;
// GetArgU64 refuses argument text of this length or more.
constexpr std::uint32_t kArgWork = 1024;

// State kept while the extension stays loaded.
std::uint32_t dd64_taken_pdes[kBitmapWords];
// The end of the previous dump; a call with no addresses starts from here.
std::uint64_t dd64_last_end = 0;
// Toggled by -a, and the setting carries over to later runs.
bool dd64_show_physical = true;
const ResetHook resetDd64([] {
    std::memset(dd64_taken_pdes, 0, sizeof dd64_taken_pdes);
    dd64_last_end = 0;
    dd64_show_physical = true;
});

// Indices this extension holds: 16 words of 32 bits, one bit for each of 512 entries.
bool taken(std::uint32_t k) { return (dd64_taken_pdes[k / 32] >> (k % 32)) & 1; }
void take(std::uint32_t k) { dd64_taken_pdes[k / 32] |= 1u << (k % 32); }
void release(std::uint32_t k) { dd64_taken_pdes[k / 32] &= ~(1u << (k % 32)); }

// Rounds down to the start of its window, clearing the bits below kPdeSpan.
std::uint64_t windowOf(std::uint64_t address) { return address & ~std::uint64_t{kPdeSpan - 1}; }

// An entry maps the 4-MB window p when its address bits match p's.
bool maps(std::uint32_t entry, std::uint64_t p) {
    // Bits 22..31 of the entry must equal those of p's low word, and bits 13..16 must equal p >>
    // 32. For p = 0x2_0040_0000 the entry needs 0x00400000 in its top bits and 2 in bits 13..16.
    return (entry & 0xFFC00000) == (static_cast<std::uint32_t>(p) & 0xFFC00000) &&
           ((entry >> 13) & 0xF) == static_cast<std::uint32_t>(p >> 32);
}

// One token read as GetArgU64 reads it: a leading "-" is dropped; "0x" hex, "0n" decimal, "0"
// octal (read again as hex at a hex letter), anything else hex, digits alone included.
std::uint64_t tokenValue(const char* t) {
    // Gives a hex digit's value through d; false for any other character.
    auto hexDigit = [](char c, std::uint64_t& d) {
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<std::uint64_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<std::uint64_t>(c - 'A' + 10);
        else
            return false;
        return true;
    };
    auto hex = [&](const char* p) {
        std::uint64_t v = 0, d = 0;
        for (; *p; ++p) {
            if (!hexDigit(*p, d))
                return std::uint64_t{0};
            v = v * 16 + d;
        }
        return v;
    };
    if (*t == '-')
        ++t;
    if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X'))
        return hex(t + 2);
    if (t[0] == '0' && t[1] == 'n') {
        std::uint64_t v = 0;
        // Reading stops silently at the first non-digit.
        for (const char* p = t + 2; *p >= '0' && *p <= '9'; ++p)
            v = v * 10 + static_cast<std::uint64_t>(*p - '0');
        return v;
    }
    if (t[0] == '0') {
        std::uint64_t v = 0;
        const char* p = t + 1;
        // "017" gives 15. "019" stops at '9' (d is 9, below 10) and gives 1. "01a" meets a hex
        // letter and is read again as hex, giving 26. "123" with no prefix is hex 0x123.
        for (; *p >= '0' && *p <= '7'; ++p)
            v = v * 8 + static_cast<std::uint64_t>(*p - '0');
        std::uint64_t d = 0;
        if (*p && hexDigit(*p, d) && d >= 10)
            return hex(t);
        return v;
    }
    return hex(t);
}

std::uint64_t GetArgU64(const char* text, unsigned n) {
    // The failure value 0 is what dd64 takes to mean an address was left out.
    if (std::strlen(text) >= kArgWork) {
        out("GetArgU64(%s) failed.\n", text);
        return 0;
    }
    char work[kArgWork];
    // A copy, so the token can be cut off in place without touching the caller's text.
    std::snprintf(work, sizeof work, "%s", text);
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    char* p = work;
    while (blank(*p))
        ++p;
    // Skips n - 1 words. When the text runs out, p sits at its end, the token is empty and hex("")
    // gives 0.
    for (unsigned token = 1; token < n && *p; ++token) {
        while (*p && !blank(*p))
            ++p;
        while (blank(*p))
            ++p;
    }
    char* end = p;
    while (*end && !blank(*end))
        ++end;
    *end = '\0';
    return tokenValue(p);
}

// An entry index and the value it held before this run wrote it.
struct Change {
    std::uint32_t index;
    std::uint32_t old;
};

// One run of dd64: what it took and what it changed, put back when it ends unless kept.
class Run {
public:
    // Runs on every return from dd64 once the Run exists, so entries written earlier are put back
    // on failure paths too.
    ~Run() { finish(); }

    std::uint32_t directory = 0;
    bool keep = false;  // -m

    // Marks k taken for this run.
    void claim(std::uint32_t k) {
        // Records only indices it newly takes, so release never frees an index kept by an earlier
        // -m run.
        if (!taken(k)) {
            take(k);
            claimed_.push_back(k);
        }
    }

    // Writes the entry that maps window p at index; false (and the command ends) on a failure.
    bool writePde(std::uint32_t index, std::uint64_t p) {
        std::uint32_t old = 0;
        if (!ca_read_pde(directory, index, old))
            return false;
        // The window's bits 22..31 come from p's low word and bits 13..16 from p >> 32, bits
        // 17..21 are kept from the old entry, and the remaining bits are fixed.
        std::uint32_t entry = 0x3u | 0xF0u | 0x800u | ((static_cast<std::uint32_t>(p >> 32) & 0xF) << 13) |
                              (old & (0x1Fu << 17)) | (static_cast<std::uint32_t>(p) & 0xFFC00000);
        if (!checkedWrite(static_cast<std::uint32_t>(directory + 4 * index), &entry, sizeof entry, kPageDirectoryName))
            return false;
        // Recorded only after the write succeeds, so the restore touches only entries that really
        // changed.
        changes_.push_back({index, old});
        return true;
    }

    // -m: the entries stay; their old values are shown so that ca_writepde can put them back.
    void keepMapping() {
        // With keep set, finish changes nothing, so the written entries stay and their indices
        // stay taken for later runs.
        keep = true;
        for (const Change& c : changes_)
            out("PDE index %d was %#x\n", c.index, c.old);
    }

private:
    void finish() {
        if (keep)
            return;
        // Runs in reverse, so if one index were written twice, its earliest old value is the one
        // left behind.
        for (auto c = changes_.rbegin(); c != changes_.rend(); ++c)
            if (!checkedWrite(static_cast<std::uint32_t>(directory + 4 * c->index), &c->old, sizeof c->old,
                              kPageDirectoryName))
                out("Could not restore SYSTEM_PROC_PD_UVA[%d] to %#x\n", c->index, c->old);
        // Claimed indices are released even when a restore fails.
        for (std::uint32_t k : claimed_)
            release(k);
    }

    std::vector<std::uint32_t> claimed_;
    std::vector<Change> changes_;
};

// The memory manager's bitmap word i; false after its message.
bool readBitmapWord(std::uint64_t bitmap, std::uint32_t i, std::uint32_t& word) {
    // Word i covers indices 32i through 32i + 31.
    return readTargetRecord(bitmap + 4 * i, kBitmapName, &word, sizeof word);
}

// A forced index: refused when the memory manager uses it for something else. False: the command ends.
bool checkForced(Run& run, std::uint64_t bitmap, std::uint32_t k, std::uint64_t window, const char* firstLine) {
    std::uint32_t word = 0;
    if (!readBitmapWord(bitmap, k / 32, word))
        return false;
    bool managerUses = (word >> (k % 32)) & 1;
    // An index the memory manager uses is accepted only when it already maps the same window.
    if (managerUses) {
        std::uint32_t entry = 0;
        if (!ca_read_pde(run.directory, k, entry))
            return false;
        if (!maps(entry, window)) {
            out("PDE %d is in use by the memory manager; choose another.\n", k);
            return false;
        }
    }
    // A warning is printed both for an index the manager uses and for one this extension already
    // holds.
    if (managerUses || taken(k)) {
        out(firstLine, k);
        out("You must select GO and then BREAK in\n");
        out("your debugger so this change will take effect.\n\n");
    }
    run.claim(k);
    return true;
}

// Chooses the entries; false after a failure's message, with index1 still -1 when the search held
// no candidate (a forced index, or a candidate held, stays in index1 and is not taken).
bool dd64_find_pdes(Run& run, std::int32_t& index1, std::int32_t& index2, std::uint64_t b1, bool second) {
    std::uint64_t bitmap = resolveSymbol(kBitmapSymbol);
    // Without the memory manager's bitmap no entry can be known to be free.
    if (bitmap == 0)
        return false;
    std::uint64_t b2 = b1 + kPdeSpan;
    if (index1 != -1) {
        if (!checkForced(run, bitmap, static_cast<std::uint32_t>(index1), b1,
                         "\nPDE %d is currently mapping a physical address.\n"))
            return false;
        if (index2 != -1 && second)
            return checkForced(run, bitmap, static_cast<std::uint32_t>(index2), b2,
                               "PDE %d is currently mapping a physical address.\n");
        return true;
    }
    auto entryMaps = [&](std::uint32_t k, std::uint64_t window, bool& result) {
        std::uint32_t entry = 0;
        if (!ca_read_pde(run.directory, k, entry))
            return false;
        result = maps(entry, window);
        return true;
    };
    std::int32_t c1 = -1, c2 = -1;
    // Reports the candidates found so far; because index1 is then not -1, dd64 ends without
    // writing anything.
    auto failed = [&] {
        index1 = c1;
        index2 = c2;
        return false;
    };
    // Single entry: indices are searched upward, skipping 0. A used entry (in the bitmap or held
    // here) that already maps b1 is reused as it stands and is not claimed. The first free entry
    // becomes the candidate.
    if (!second) {
        for (std::uint32_t i = 0; i < kBitmapWords; ++i) {
            std::uint32_t word = 0;
            if (!readBitmapWord(bitmap, i, word))
                return failed();
            std::uint32_t w = word | dd64_taken_pdes[i];
            // A word with no used bits cannot hold a hit, so once a candidate exists it is
            // skipped.
            if (w == 0 && c1 != -1)
                continue;
            for (std::uint32_t j = 0; j < 32; ++j) {
                std::uint32_t k = 32 * i + j;
                if (k == 0)
                    continue;
                if ((w >> j) & 1) {
                    bool hit = false;
                    if (!entryMaps(k, b1, hit))
                        return failed();
                    if (hit) {
                        index1 = static_cast<std::int32_t>(k);
                        return true;
                    }
                } else if (c1 == -1) {
                    c1 = static_cast<std::int32_t>(k);
                }
            }
        }
        if (c1 != -1)
            run.claim(static_cast<std::uint32_t>(c1));
        index1 = c1;
        index2 = -1;
        return true;
    }
    // Pairs (k, k+1) are searched downward, and j starts at 30 so that k+1 stays in the same word.
    // A used pair that already maps both windows is reused. When k alone is used and maps b1, it
    // becomes the candidate, replacing any earlier one. Otherwise the first fully free pair met is
    // kept. With nothing used, the first pair checked, 510 and 511, is the candidate.
    for (std::int32_t i = kBitmapWords - 1; i >= 0; --i) {
        std::uint32_t word = 0;
        if (!readBitmapWord(bitmap, static_cast<std::uint32_t>(i), word))
            return failed();
        std::uint32_t w = word | dd64_taken_pdes[i];
        if (w == 0 && c1 != -1)
            continue;
        for (std::int32_t j = 30; j >= 0; --j) {
            std::uint32_t k = 32 * static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(j);
            if (k == 0)
                continue;
            bool used1 = (w >> j) & 1, used2 = (w >> (j + 1)) & 1;
            bool hit1 = false, hit2 = false;
            if (used1 && used2) {
                if (!entryMaps(k, b1, hit1) || !entryMaps(k + 1, b2, hit2))
                    return failed();
                if (hit1 && hit2) {
                    index1 = static_cast<std::int32_t>(k);
                    index2 = static_cast<std::int32_t>(k + 1);
                    return true;
                }
            } else if (used1) {
                if (!entryMaps(k, b1, hit1))
                    return failed();
                if (hit1) {
                    c1 = static_cast<std::int32_t>(k);
                    c2 = c1 + 1;
                }
            } else if (!used2 && c1 == -1) {
                c1 = static_cast<std::int32_t>(k);
                c2 = c1 + 1;
            }
        }
    }
    // Both indices of a new pair are claimed; a reused pair is returned earlier without a claim.
    if (c1 != -1) {
        run.claim(static_cast<std::uint32_t>(c1));
        run.claim(static_cast<std::uint32_t>(c2));
    }
    index1 = c1;
    index2 = c1 == -1 ? -1 : c2;
    return true;
}

void mappingReport(std::int32_t index, std::uint64_t window, bool above4G) {
    std::uint64_t last = window + (kPdeSpan - 1);
    out("PDE index %d of SYSTEM_PROC_PD_UVA assigned.\n", index);
    if (above4G) {
        // out takes 32-bit values, so addresses above 4 GB print as a high part and then an
        // 8-digit low part: 0x1_0040_0000 prints "0x1" then "00400000".
        out("Physical Address range %#x", static_cast<std::uint32_t>(window >> 32));
        out("%08x - ", static_cast<std::uint32_t>(window));
        out("%#x", static_cast<std::uint32_t>(last >> 32));
        out("%08x", static_cast<std::uint32_t>(last));
    } else {
        out("Physical Address range %#x - ", static_cast<std::uint32_t>(window));
        out("%#x", static_cast<std::uint32_t>(last));
    }
    // Entry index i maps the virtual range starting at i * kPdeSpan.
    std::uint32_t base = static_cast<std::uint32_t>(index) * kPdeSpan;
    out(" mapped\n");
    out(" to Virtual Address range %#x - ", base);
    out("%#x\n\n", base + (kPdeSpan - 1));
}

// Prints count bytes from v (and from v2 once v's window is done) as DWORDs.
void dd64_dump_window(std::uint64_t physical, std::int64_t count, std::uint32_t v, std::uint32_t v2) {
    // The first exclusive address past v's window.
    std::uint32_t limit = static_cast<std::uint32_t>(windowOf(v)) + kPdeSpan;
    std::int64_t part = count, rest = 0;
    bool secondPending = v2 != 0;
    if (secondPending) {
        // With a second window, the first part ends at the window's end and the rest is read from
        // v2.
        part = static_cast<std::int64_t>(limit - v);
        rest = count - part;
    }
    // q counts the bytes printed, for line starts and DWORD alignment; acc builds a DWORD from
    // single bytes; c is the virtual address being read.
    std::uint32_t q = 0, acc = 0, c = v;
    for (;;) {
        if (part <= 0) {
            out("\n");
            return;
        }
        for (std::int64_t done = 0; done < part;) {
            if (abortRequested())
                return;
            if (c >= limit) {
                out("\nError. Attempted to print data from outside of PDE virtual memory bounds.\n");
                return;
            }
            // Every 16 bytes a new line starts with the physical address (split high/low) when one
            // is given, otherwise with the virtual one.
            if (q % 16 == 0) {
                if (q != 0)
                    out("\n");
                if (physical != 0) {
                    std::uint64_t at = physical + q;
                    out("0x%x", static_cast<std::uint32_t>(at >> 32));
                    out("%08x  ", static_cast<std::uint32_t>(at));
                } else {
                    out("%08x  ", c);
                }
            }
            std::uint8_t bytes[4] = {};
            if (part - done < 4) {
                // The end of a window: read up to its last byte, never past it.
                if (!readTargetRecord(c - 3, "<unknown>", bytes, 4))
                    return;
                acc += std::uint32_t{bytes[3]} << (8 * (q % 4));
                ++c, ++q, ++done;
            } else if (q % 4 != 0) {
                if (!readTargetRecord(c, "<unknown>", bytes, 1))
                    return;
                acc += std::uint32_t{bytes[0]} << (8 * (q % 4));
                ++c, ++q, ++done;
                if (q % 4 == 0) {
                    out("%08x ", acc);
                    acc = 0;
                }
            } else {
                // Aligned: a whole DWORD read and printed in target byte order.
                if (!readTargetRecord(c, "<unknown>", bytes, 4))
                    return;
                std::uint32_t dword = 0;
                std::memcpy(&dword, bytes, 4);
                out("%08x ", dword);
                c += 4, q += 4, done += 4;
            }
        }
        if (!secondPending) {
            out("\n");
            return;
        }
        // The second pass runs over v2's window, with its own limit.
        secondPending = false;
        c = v2;
        limit = v2 + kPdeSpan;
        part = rest;
    }
}

}  // namespace

namespace cmd {

void dd64(const Call& call) {
    // Nothing is done without the page directory symbol.
    if (resolveSymbol(kPageDirectorySymbol) == 0)
        return;
    std::int32_t forced = -1;
    bool mapOnly = false, verbose = false;
    unsigned token = 1;
    for (;;) {
        // token counts the words the options take, so GetArgU64 finds the addresses after them: -f
        // takes two, the others one. For "-v -f 5 0x1000 0x2000", token ends at 4, which is
        // "0x1000".
        int c = strOpt(call.args, "f:amv");
        if (c == -1)
            break;
        if (c == 'f') {
            std::int32_t index = static_cast<std::int32_t>(getArgN(optValue, 1));
            // At most 510, so the paired index + 1 is still within the 512 entries.
            if (index < 0 || index > static_cast<std::int32_t>(kLastForcedIndex)) {
                out("\nInvalid PDE index.\n");
                return;
            }
            forced = index;
            token += 2;
        } else if (c == 'a') {
            dd64_show_physical = !dd64_show_physical;
            ++token;
        } else if (c == 'm') {
            mapOnly = true;
            ++token;
        } else if (c == 'v') {
            verbose = true;
            ++token;
        } else {
            out("\nInvalid argument.\n");
            return;
        }
        if (abortRequested())
            return;
    }
    std::uint64_t s = GetArgU64(call.args, token);
    std::uint64_t e = GetArgU64(call.args, token + 1);
    if (s > kHighestAddress || e > kHighestAddress) {
        out("Invalid Entry. Memory address out of bounds, > 32GB\n");
        return;
    }
    // With no addresses the dump continues from the previous end for 0x80 bytes; with only a
    // start, it also takes 0x80 bytes.
    if (s == 0 && e == 0) {
        if (dd64_last_end == 0) {
            out("Invalid Entry.\n");
            return;
        }
        s = dd64_last_end;
        e = s + kDefaultRange;
    } else if (e == 0) {
        e = s + kDefaultRange;
    } else {
        if (s > e) {
            out("Invalid address input.\n");
            return;
        }
        if (e - s > kLargestRange) {
            out("Invalid Entry. Please choose a smaller range\n");
            return;
        }
        // The length is rounded up to a multiple of 16, with at least 16. For s = 0x1000: e =
        // 0x1005 becomes 0x1010, and e = 0x1021 gives (0x21 + 15) / 16 * 16 = 0x30, so e = 0x1030.
        if (e < s + 16)
            e = s + 16;
        else
            e = s + (e - s + 15) / 16 * 16;
    }
    std::uint64_t b1 = windowOf(s), b2 = b1 + kPdeSpan;
    // A second entry is needed when the range reaches into the next window: s = 0x3FFFF0 and e =
    // 0x400010 give b1 = 0 and b2 = 0x400000 < e.
    bool second = b2 < e;

    // Created before any entry is written, so its destructor restores them on every return below.
    Run run;
    if (!ca_read_page_directory(run.directory))
        return;
    // A forced index brings its neighbour as the second entry.
    std::int32_t index1 = forced, index2 = forced == -1 ? -1 : forced + 1;
    bool found = dd64_find_pdes(run, index1, index2, b1, second);
    // After a failure, an index at hand still ends the command: no entry is written.
    if (!found && index1 != -1)
        return;
    if (index1 == -1) {
        out("Unable to find free PDE(s).\n");
        return;
    }
    std::uint32_t v1 = static_cast<std::uint32_t>(index1) * kPdeSpan;
    // The virtual address of s: its offset into the window added to the entry's base. For index1 =
    // 3 and s = 0x1_0040_0100, v1 = 0xC00000 and v = 0xC00100.
    std::uint32_t v = v1 + static_cast<std::uint32_t>(s - b1);
    if (verbose || mapOnly) {
        mappingReport(index1, b1, s >= 0x100000000);
        if (second)
            mappingReport(index2, b2, s >= 0x100000000);
    }
    // If the second write fails, the command returns and the destructor puts the first entry back.
    if (!run.writePde(static_cast<std::uint32_t>(index1), b1))
        return;
    if (verbose) {
        out("Modified PDE data1:\n");
        ca_print_pde(run.directory, static_cast<std::uint32_t>(index1));
    }
    std::uint32_t v2 = 0;
    if (second) {
        if (!run.writePde(static_cast<std::uint32_t>(index2), b2))
            return;
        v2 = static_cast<std::uint32_t>(index2) * kPdeSpan;
        if (verbose) {
            out("Modified PDE data2:\n");
            ca_print_pde(run.directory, static_cast<std::uint32_t>(index2));
        }
    }
    if (mapOnly)
        run.keepMapping();
    else
        dd64_dump_window(dd64_show_physical ? s : 0, static_cast<std::int64_t>(static_cast<std::uint32_t>(e - s)), v, v2);
    // Saved only when the run gets this far, so a failed run leaves the previous end for the next
    // default dump.
    dd64_last_end = e;
}

}  // namespace cmd
}  // namespace brendl
