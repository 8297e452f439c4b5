// !cm_rg_busy_log over a module of the ring: the whole ring from the oldest record, the newest
// records before the index with the wrap at 4095, the group filter at once and the newest of it
// with hexadecimal indices, the help record for a bad switch, source names cut, without "dravel"
// or at address 0, what failed reads leave of the dump, and the break that ends it early.
#include "cm_requests_target.h"

#include "extapi/extapi.h"

#include <cstring>
#include <map>
#include <string>

namespace {

constexpr std::uint32_t kRing = 4096;
// Source names lie at 32-bit addresses that the driver's kernel space widens with their sign.
constexpr std::uint32_t kNames32 = 0x80001000;
constexpr std::uint64_t kNames = 0xFFFFFFFF80001000ull;

const char* const kHeader = "Dump the CM_rg_busy_log.\n"
                            "--------------------------------------------------------\n"
                            "|  #   |        Action   |  Grp | Unit | Source Line    \n"
                            "--------------------------------------------------------\n";
const char* const kHelpText = "!cm_rg_busy_log <lines> [<-rg> <rg#>]\n   Print CM raid group busy log\n"
                              "   lines: number of lines to display (most recent)\n"
                              "   -rg <rg#>  : Only display information for indicated raidgroup.\n";

struct Entry {
    std::uint32_t line, action, group, unit;
    std::string shown;  // the source text the row shows
};

class BusyLog : public CmRequests {
protected:
    std::uint64_t recordAt(std::uint32_t i) { return symbol("VERIDADOR!CM_rg_busy_log") + sizeOf("CM_RG_BUSY_LOG_T") * i; }
    void setIndex(std::uint32_t oldest) { host.memory.put32(symbol("VERIDADOR!CM_rg_busy_index"), oldest); }
    // Record i; name32 is the stored 32-bit name address.
    void put(std::uint32_t i, std::uint32_t line, std::uint32_t action, std::uint32_t group, std::uint32_t unit,
             std::uint32_t name32, const std::string& shown)
    {
        target->record("CM_RG_BUSY_LOG_T", recordAt(i)).set("line", line).set("action", action).set("rg", group)
            .set("unit", unit).set("file", name32);
        entries[i] = {line, action, group, unit, shown};
    }
    // A record with a name of its own under the driver's tree.
    void put(std::uint32_t i, std::uint32_t line, std::uint32_t action, std::uint32_t group, std::uint32_t unit = 7)
    {
        const std::uint32_t at = kNames32 + 0x100 * (i % 64);
        const std::string file = "dravel/cm/cm_" + std::to_string(i) + ".c";
        host.memory.putText(kNames + (at - kNames32), "d:/build/" + file);
        put(i, line, action, group, unit, at, file);
    }

    static const char* action(std::uint32_t code)
    {
        static const std::map<std::uint32_t, const char*> names = {
            {0x000B, "Set Busy Unit"},  {0x000C, "Clr Busy Unit"},  {0x000D, "Dequeue Unit"},  {0x000E, "Enqueue Unit"},
            {0x100B, "Set Busy Group"}, {0x100C, "Clr Busy Group"}, {0x100D, "Dequeue Group"}, {0x100E, "Enqueue Group"}};
        auto it = names.find(code);
        return it == names.end() ? "Unused" : it->second;
    }
    std::string row(std::uint32_t i, bool hexIndex = false)
    {
        auto it = entries.find(i);
        const Entry e = it == entries.end() ? Entry{0, 0, 0, 0, "invalid pathname"} : it->second;
        return printfText(hexIndex ? "| 0x%2x | " : "| %4d | ", i) + printfText("%15s", action(e.action)) +
               printfText(" | %4d | %4d | %s:%d\n", e.group, e.unit, e.shown.c_str(), e.line);
    }
    static std::string head(std::uint32_t oldest)
    {
        return kHeader + printfText("(Oldest record is CM_rg_busy_index = %d)\n", oldest);
    }

    std::map<std::uint32_t, Entry> entries;
};

// Index 2: records at the wrap and a few group 3 records among others.
class BusyLogRing : public BusyLog {
protected:
    void SetUp() override
    {
        BusyLog::SetUp();
        setIndex(2);
        put(4094, 101, 0x100B, 3);
        put(4095, 102, 0x000C, 5);
        put(0, 103, 0x000E, 3);
        put(1, 104, 0x100E, 0);
        put(100, 105, 0x100D, 3);
        for (std::uint32_t i = 10; i < 22; ++i)
            put(i, 200 + i, 0x100C, 3, i);
        put(2, 106, 0x0042, 5);
    }
    // Ring order from the oldest record (2) to the newest (1).
    std::vector<std::uint32_t> visit() const
    {
        std::vector<std::uint32_t> order;
        for (std::uint32_t n = 0; n < kRing; ++n)
            order.push_back((2 + n) % kRing);
        return order;
    }
    std::vector<std::uint32_t> group3() const
    {
        std::vector<std::uint32_t> order;
        for (std::uint32_t i : visit())
            if (entries.count(i) && entries.at(i).group == 3)
                order.push_back(i);
        return order;
    }
};

TEST_F(BusyLogRing, ArgumentsSelectRecords)
{
    std::string whole = head(2);
    for (std::uint32_t i : visit())
        whole += row(i);
    whole += "(Newest record)\n";
    const std::string newestFive =
        head(2) + row(4093) + row(4094) + row(4095) + row(0) + row(1) + "(Newest record)\n";
    std::string allOfGroup = head(2);
    for (std::uint32_t i : group3())
        allOfGroup += row(i);
    allOfGroup += "(Newest record)\n";
    auto newestOfGroup = [&](std::size_t count) {
        const std::vector<std::uint32_t> g = group3();
        std::string text = head(2);
        for (std::size_t k = g.size() - std::min(count, g.size()); k < g.size(); ++k)
            text += row(g[k], true);
        return text + "(Newest record)\n";
    };
    ASSERT_EQ(group3().size(), 15u);

    struct Case {
        const char* args;
        std::string want;
    };
    const Case cases[] = {
        {"", whole},
        {"5", newestFive},
        {"5000", whole},
        {"0 -rg 3", allOfGroup},
        {"-rg 3", allOfGroup},
        {"9 -rg 3", newestOfGroup(9)},
        {"10 -rg 3", newestOfGroup(10)},
        {"99 -rg 3", newestOfGroup(99)},
        {"5 -x", std::string(kHelpText) + "\n"},
        {"5 -rg", std::string(kHelpText) + "\n"},
        {"-1", whole},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run("cm_rg_busy_log", c.args), c.want) << "arguments '" << c.args << "'";
}

// The group filter with a positive count shows the newest matches in hexadecimal, oldest first.
TEST_F(BusyLogRing, NewestOfAGroupInHex)
{
    EXPECT_EQ(run("cm_rg_busy_log", "3 -rg 3"),
              head(2) + "| 0x64 | " + printfText("%15s", "Dequeue Group") + " |    3 |    7 | dravel/cm/cm_100.c:105\n" +
                  "| 0xffe | " + printfText("%15s", "Set Busy Group") + " |    3 |    7 | dravel/cm/cm_4094.c:101\n" +
                  "| 0x 0 | " + printfText("%15s", "Enqueue Unit") + " |    3 |    7 | dravel/cm/cm_0.c:103\n" +
                  "(Newest record)\n");
}

// Names: none at address 0, none without the tree's word, cut at 199 characters when no zero
// ends them; the word is looked for only in the bytes read.
TEST_F(BusyLog, SourceNames)
{
    setIndex(4);
    put(0, 1, 0x000B, 1, 1, 0, "invalid pathname");
    host.memory.putText(kNames, "c:/other/tree/file.c");
    put(1, 2, 0x000B, 1, 1, kNames32, "invalid pathname");
    std::string unterminated(190, 'a');
    unterminated += "dravel/cm/long_name_without_end";
    host.memory.put(kNames + 0x400, unterminated.data(), unterminated.size());
    put(2, 3, 0x000B, 1, 1, kNames32 + 0x400, std::string("dravel/cm/long_name_without_end").substr(0, 9));
    std::string wordCut(195, 'b');
    wordCut += "dravel/x.c";
    host.memory.put(kNames + 0x800, wordCut.data(), wordCut.size());
    put(3, 4, 0x000B, 1, 1, kNames32 + 0x800, "invalid pathname");
    EXPECT_EQ(run("cm_rg_busy_log", "4"), head(4) + row(0) + row(1) + row(2) + row(3) + "(Newest record)\n");
}

// A failed name read ends the dump at once with the 32-bit word the record holds, without the
// closing line. A record that cannot be read shows its text, then the row of a record of zero
// bytes (its name not read), after a sound record; the later records and the closing line follow.
// An index that cannot be read shows its text and 0, and the dump goes on from there.
TEST_F(BusyLog, FailedReads)
{
    setIndex(2);
    put(0, 1, 0x000B, 1);
    put(1, 2, 0x000C, 1, 1, kNames32 + 0x2000, "");
    host.memory.failReads(kNames + 0x2000, 16);
    EXPECT_EQ(run("cm_rg_busy_log", "2"),
              head(2) + row(0) + "Read file pathname @ 0x80003000 failed.\n");

    put(4094, 3, 0x100B, 9, 4);
    put(4095, 4, 0x100E, 9, 5);
    put(1, 5, 0x000D, 6, 2);
    host.memory.failReads(recordAt(4095), 16);
    const std::string unread = printfText("Read CM_RG_BUSY_LOG_T @ 0x%llx failed.\n", ull(recordAt(4095))) + "| 4095 | " +
                               printfText("%15s", "Unused") + " |    0 |    0 | invalid pathname:0\n";
    EXPECT_EQ(run("cm_rg_busy_log", "4"), head(2) + row(4094) + unread + row(0) + row(1) + "(Newest record)\n");

    const std::uint64_t index = symbol("VERIDADOR!CM_rg_busy_index");
    host.memory.failReads(index, 4);
    EXPECT_EQ(run("cm_rg_busy_log", "4"), kHeader + printfText("Read VERIDADOR!CM_rg_busy_index @ 0x%llx failed.\n", ull(index)) +
                                              "(Oldest record is CM_rg_busy_index = 0)\n" + row(4092) + row(4093) +
                                              row(4094) + unread + "(Newest record)\n");
}

// A record type of size 0 would put every record at the ring's own address: one line, no dump.
TEST_F(BusyLog, RecordTypeWithoutSize)
{
    setIndex(2);
    put(1, 2, 0x000C, 1);
    auto answers = host.typedReads;
    host.typedReads = [answers](std::uint16_t request, void* data, std::uint32_t size) -> std::uint32_t {
        const auto* param = static_cast<const extapi::SymDumpParam*>(data);
        if (request == extapi::IG_GET_TYPE_SIZE && param->sName && std::strcmp(param->sName, "CM_RG_BUSY_LOG_T") == 0)
            return 0;
        return answers(request, data, size);
    };
    EXPECT_EQ(run("cm_rg_busy_log", "5"), "Size of CM_RG_BUSY_LOG_T is 0.\n");
}

// A break ends the dump before the record it was seen at, without the closing line.
TEST_F(BusyLog, BreakEndsTheDump)
{
    setIndex(0);
    host.breakAfterPolls(2);
    EXPECT_EQ(run("cm_rg_busy_log", "5"), head(0) + row(4091) + row(4092));
    EXPECT_EQ(run("cm_rg_busy_log", "5"), head(0) + row(4091) + row(4092) + row(4093) + row(4094) + row(4095) +
                                              "(Newest record)\n")
        << "the next command starts afresh";
}

}  // namespace
