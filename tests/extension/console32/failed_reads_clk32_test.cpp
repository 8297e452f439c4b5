// !clk and !clkevent through the older console host in each 32-bit flavour, over an event that
// cannot be read after a sound one: the printing walk tells it once for the event's own read and
// once for the read of its link, and ends that list without counting it; the free list and
// !clkevent tell it once.
#include "fake_host.h"
#include "printf_text.h"
#include "process_records.h"
#include "target32_image.h"
#include "typed_layout.h"

#include "framework/profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testkit::printfText;

constexpr std::uint64_t kVeridadorBase = 0xF7A00000;
// Sound events, and the events no range of the image holds.
constexpr std::uint32_t kEvent = 0x81000000, kFreeEvent = 0x81001000;
constexpr std::uint32_t kLost = 0x8E000000, kLostFree = 0x8E100000;
constexpr std::uint32_t kFunction = 0x80A00000;

namespace flavours = brendl::flavours;
const brendl::Profile* const kFlavours[] = {&flavours::n1, &flavours::o1, &flavours::n2, &flavours::o2};

// Where trelvo32 finds a global of the fixture module.
std::uint32_t symbol(const char* name)
{
    static const testkit::ModuleLayout veridador(MODULE_DIR "/veridador.sys", kVeridadorBase);
    return static_cast<std::uint32_t>(veridador.symbol(name));
}

// The host tells each failed read request before the view's own line.
const char* const kHostReport = "Trelvo -- error from request to jtrace.sys\nBad address\n";
std::string readFailed(const char* record, std::uint32_t address)
{
    return kHostReport + printfText("Read %s @ 0x%08x failed.\n", record, address);
}

const brendl::ClockLayouts& clockLayouts() { return brendl::target32().drvObj->clock; }

// The list head of the global name, linking to next and last; its own address for both when 0.
void head(testkit::Target32Image& image, const char* name, std::uint32_t next = 0, std::uint32_t last = 0)
{
    const std::uint32_t self = symbol(name);
    testkit::clkHeadImage()
        .set(clockLayouts().headNext, next ? next : self)
        .set(clockLayouts().headLast, last ? last : self)
        .place(testkit::fakeHost().memory, image.global(name));
}

void event(std::uint32_t at, std::uint32_t next, std::uint32_t id, std::uint32_t time)
{
    const brendl::ClockLayouts& C = clockLayouts();
    testkit::clkEventImage()
        .set(C.next, next)
        .set(C.time, time)
        .set(C.function, kFunction)
        .set(C.parm1, 0x11)
        .set(C.parm2, 0x22)
        .set(C.eventId, id)
        .place(testkit::fakeHost().memory, at);
}

// The long list and the free list each hold a sound event that links to one that cannot be
// read; every other list is empty.
void layClock(testkit::Target32Image& image)
{
    image.word("the_clock", 0x1000);
    image.word("short_timeout_index", 120);
    head(image, "long_timeout_list_head", kEvent, kLost);
    event(kEvent, kLost, 0x31, 0x66);
    const std::uint32_t heads = symbol("short_timeout_list_heads");
    const std::uint32_t laid = image.global("short_timeout_list_heads");
    for (std::uint32_t i = 0; i < clockLayouts().shortLists; ++i)
        testkit::clkHeadImage()
            .set(clockLayouts().headNext, heads + clockLayouts().headSize * i)
            .set(clockLayouts().headLast, heads + clockLayouts().headSize * i)
            .place(testkit::fakeHost().memory, laid + clockLayouts().headSize * i);
    head(image, "daemon_list_head");
    head(image, "processed_list_head");
    head(image, "free_list_head", kFreeEvent, kLostFree);
    event(kFreeEvent, kLostFree, 0x32, 0x77);
}

std::string headLine(std::uint32_t at, std::uint32_t next, std::uint32_t last)
{
    return printfText("0x%x, next = %x, last %x\n", at, next, last);
}

std::string clkShown()
{
    const std::uint32_t daemon = symbol("daemon_list_head"), processed = symbol("processed_list_head");
    const std::string lost = readFailed("CLK_EVENT", kLost);
    return "the_clock 0x1000\nLong = " + headLine(symbol("long_timeout_list_head"), kEvent, kLost) +
           printfText("CLK 0x%x ID 0x%x time 0x%x %s\n", kEvent, 0x31, 0x66, "") +
           printfText("   Event Func: %s Parm1 0x%x Parm2 0x%x\n", "<80A00000>", 0x11, 0x22) + lost + lost +
           "Num clk events 1\n" + printfText("\nCur-Short %d heads 0x%x\n", 120, symbol("short_timeout_list_heads")) +
           "\nDaemon = " + headLine(daemon, daemon, daemon) + "\nProcessed = " +
           headLine(processed, processed, processed) + "\nFree List = " +
           headLine(symbol("free_list_head"), kFreeEvent, kLostFree) + readFailed("CLK_EVENT", kLostFree) +
           "Num clk events 1\n";
}

TEST(FailedReadsClk32, AnUnreadableEventIsToldByEachReadOfItsWalk)
{
    const std::string clkevent = printfText("!clkevent 0x%x", kLost);
    for (const brendl::Profile* flavour : kFlavours) {
        SCOPED_TRACE(flavour->name);
        testkit::ScratchDir dir;
        const testkit::Output r = testkit::runLaidConsole32(
            {{TRELVO32_PROGRAM, BRENDL_DIR}, MODULE_DIR, SOURCE_DIR "/globals.txt"}, dir, *flavour, layClock,
            "!clk\n" + clkevent + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testkit::commandOutputBefore(r.out, "!clk", clkevent), clkShown()) << r.out;
        EXPECT_EQ(testkit::commandOutput(r.out, clkevent), readFailed("CLK_EVENT", kLost)) << r.out;
        brendl::useProfile(nullptr);
    }
}

}  // namespace
