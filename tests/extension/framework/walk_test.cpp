// The walk guard and the bounded target text: one element budget per command shared by nested
// walks, a break test before each element, and texts read at their whole address.
#include "extension_kit.h"
#include "framework/abort.h"
#include "framework/output.h"
#include "framework/target_text.h"
#include "framework/walk.h"

#include <string>

namespace walk_test {
namespace {

using testkit::ExtensionTest;

// An outer walk whose every element holds an inner walk of up to two elements; counts elements.
unsigned nestedWalk() {
    unsigned visited = 0;
    brendl::WalkGuard outer;
    for (unsigned i = 0; i < 100 && outer.next(); ++i) {
        ++visited;
        brendl::WalkGuard inner;
        for (unsigned k = 0; k < 2 && inner.next(); ++k)
            ++visited;
    }
    return visited;
}

TEST_F(ExtensionTest, NestedWalksShareTheCommandsBudget) {
    brendl::walkStepLimit = 5;
    brendl::startCommandWalks();
    EXPECT_EQ(nestedWalk(), 5u);
    EXPECT_EQ(host.output, "List walk stopped after 5 elements.\n")
        << "the budget's stop is told once, not by every walk it stops";
    host.clearLogs();
    brendl::WalkGuard later;
    EXPECT_FALSE(later.next()) << "the spent budget holds for the rest of the command";
    brendl::clearAbort();
    EXPECT_FALSE(brendl::WalkGuard().next()) << "clearing the abort flag alone does not refill the budget";
    EXPECT_TRUE(brendl::walkBudgetSpent());
    brendl::startWalkHalf();
    EXPECT_TRUE(brendl::WalkGuard().next()) << "a half of a two-half command walks again";
}

TEST_F(ExtensionTest, EachCommandStartsWithAFullBudget) {
    brendl::walkStepLimit = 3;
    brendl::startCommandWalks();
    nestedWalk();
    host.clearLogs();
    testkit::run("help", "-l");  // a command of its own
    EXPECT_EQ(nestedWalk(), 3u) << "the budget of the last command, not a spent one";
}

TEST_F(ExtensionTest, TheBudgetsStopLineIsPrintedOncePerCommand) {
    brendl::walkStepLimit = 1;
    brendl::startCommandWalks();
    for (int half = 0; half < 3; ++half) {
        brendl::startWalkHalf();  // each half of a command walks again on a fresh budget
        brendl::WalkGuard walk;
        while (walk.next()) {
        }
    }
    EXPECT_EQ(host.output, "List walk stopped after 1 elements.\n");
    host.clearLogs();
    testkit::run("help", "-l");
    host.clearLogs();
    brendl::WalkGuard walk;
    while (walk.next()) {
    }
    EXPECT_EQ(host.output, "List walk stopped after 1 elements.\n") << "a new command tells it again";
}

// A list that closes into a cycle stops at the first element met twice, naming it; the budget
// stays for the rest of the command.
TEST_F(ExtensionTest, AListWalkStopsAtAnElementItAlreadyVisited) {
    brendl::clearAbort();
    const std::uint64_t links[] = {0x1000, 0x2000, 0x3000, 0x2000, 0x3000};
    brendl::WalkGuard walk;
    unsigned visited = 0;
    for (std::uint64_t element : links) {
        if (!walk.next(element))
            break;
        ++visited;
    }
    EXPECT_EQ(visited, 3u);
    EXPECT_FALSE(walk.next(0x4000)) << "a stopped walk stays stopped";
    EXPECT_EQ(host.output, "List walk stopped: 0x00002000 was already visited.\n");
    EXPECT_TRUE(brendl::WalkGuard().next(0x2000)) << "another walk may take the same element";
}

// A table walk visits its whole table, beyond a spent budget, and leaves the budget alone.
TEST_F(ExtensionTest, ATableWalkHasItsOwnBound) {
    brendl::walkStepLimit = 2;
    brendl::startCommandWalks();
    unsigned visited = 0;
    brendl::WalkGuard pages(5);
    while (pages.next())
        ++visited;
    EXPECT_EQ(visited, 5u);
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(nestedWalk(), 2u) << "the command's budget is still whole";
}

// A chain bounded by a table's count (told its elements) ends at the count or at the command's
// budget, whichever comes first, and knows when it stopped at a cycle.
TEST_F(ExtensionTest, AChainWithATablesBoundDrawsOnTheBudgetToo) {
    brendl::walkStepLimit = 2;
    brendl::startCommandWalks();
    brendl::WalkGuard pages(5);
    unsigned visited = 0;
    for (std::uint64_t at = 0x1000; pages.next(at); at += 0x100)
        ++visited;
    EXPECT_EQ(visited, 2u);
    EXPECT_NE(pages.stop(), brendl::WalkStop::cycle);
    EXPECT_EQ(host.output, "List walk stopped after 2 elements.\n");
    EXPECT_TRUE(pages.commandOver());
    host.clearLogs();
    brendl::startWalkHalf();
    brendl::WalkGuard ring(5);
    EXPECT_TRUE(ring.next(0x1000));
    EXPECT_FALSE(ring.next(0x1000));
    EXPECT_EQ(ring.stop(), brendl::WalkStop::cycle);
    EXPECT_TRUE(ring.walkOver());
    EXPECT_EQ(host.output, "List walk stopped: 0x00001000 was already visited.\n");
}

// Why a walk ended, as a caller reads it: a cycle and a chain's own bound end only that walk, and
// the next walk of the command starts; a spent budget ends every later walk, tables included.
TEST_F(ExtensionTest, ACycleEndsItsWalkAndTheBudgetEndsTheCommand) {
    brendl::walkStepLimit = 4;
    brendl::startCommandWalks();
    brendl::WalkGuard ring;
    EXPECT_TRUE(ring.next(0x10));
    EXPECT_FALSE(ring.next(0x10));
    EXPECT_EQ(ring.stop(), brendl::WalkStop::cycle);
    EXPECT_TRUE(ring.walkOver());
    EXPECT_FALSE(ring.commandOver());
    EXPECT_EQ(brendl::stickyAbort, 0u) << "a cycle is no break";
    brendl::WalkGuard counted(1);
    EXPECT_TRUE(counted.next(0x20));
    EXPECT_FALSE(counted.next(0x30));
    EXPECT_EQ(counted.stop(), brendl::WalkStop::bound);
    EXPECT_TRUE(counted.walkOver());
    brendl::WalkGuard rest;
    unsigned taken = 0;
    for (std::uint64_t at = 0x100; rest.next(at); at += 8)
        ++taken;
    EXPECT_EQ(taken, 1u) << "the cycle's and the bound's elements were drawn from the budget";
    EXPECT_EQ(rest.stop(), brendl::WalkStop::budget);
    EXPECT_TRUE(rest.commandOver());
    brendl::WalkGuard table(10);
    EXPECT_FALSE(table.next()) << "no walk starts after the budget is spent";
    EXPECT_EQ(table.stop(), brendl::WalkStop::budget);
    EXPECT_EQ(host.output,
              "List walk stopped: 0x00000010 was already visited.\n"
              "List walk stopped after 4 elements.\n");
}

// A chain of numbers names the number met again, not an address.
TEST_F(ExtensionTest, ANumberChainNamesTheNumberItMeetsAgain) {
    brendl::clearAbort();
    brendl::WalkGuard units;
    EXPECT_TRUE(units.nextNumber(94, "unit"));
    EXPECT_TRUE(units.nextNumber(0, "unit"));
    EXPECT_FALSE(units.nextNumber(94, "unit"));
    EXPECT_EQ(units.stop(), brendl::WalkStop::cycle);
    EXPECT_EQ(host.output, "List walk stopped: unit 94 was already visited.\n");
}

// A stop line starts a line of its own: an open row is ended first, once, and the caller learns
// that it need not end it again; a row already ended gets no empty line.
TEST_F(ExtensionTest, AStopLineEndsAnOpenRowFirst) {
    brendl::walkStepLimit = 2;
    brendl::startCommandWalks();
    brendl::clearAbort();
    brendl::WalkGuard ring;
    ASSERT_TRUE(ring.next(0x1000));
    brendl::out("Irps: 0x1000 ");
    brendl::markRowOpen(true);
    EXPECT_FALSE(ring.next(0x1000));
    EXPECT_TRUE(brendl::rowClosedByStop());
    brendl::markRowOpen(false);
    EXPECT_FALSE(brendl::rowClosedByStop());
    EXPECT_FALSE(brendl::WalkGuard().next()) << "the budget's line on a row already ended";
    EXPECT_EQ(host.output,
              "Irps: 0x1000 \nList walk stopped: 0x00001000 was already visited.\n"
              "List walk stopped after 2 elements.\n");
    EXPECT_FALSE(brendl::rowClosedByStop());
}

// The page chains of one cache table share its page count, off the command's budget: a sound
// table of any size is walked whole, and damaged chains together take no more than its pages.
TEST_F(ExtensionTest, ThePageChainsOfOneTableShareItsPageCount) {
    brendl::walkStepLimit = 3;
    brendl::startCommandWalks();
    brendl::ChainBound pages(250000, 48806446);
    unsigned taken = 0;
    {
        brendl::WalkGuard lru(pages);
        for (std::uint64_t at = 0x10000000; lru.next(at); at += 88)
            ++taken;
        EXPECT_EQ(lru.stop(), brendl::WalkStop::bound);
    }
    EXPECT_EQ(taken, 250000u);
    brendl::WalkGuard chain(pages);
    EXPECT_FALSE(chain.next(0x20000000)) << "the table's pages are spent for every chain of it";
    EXPECT_EQ(host.output, "");
    EXPECT_FALSE(brendl::walkBudgetSpent());
    EXPECT_TRUE(brendl::WalkGuard().next()) << "the budget is whole";

    brendl::ChainBound beyond(0xFFFFFFFF, 48806446);
    brendl::WalkGuard onBudget(beyond);
    taken = 0;
    for (std::uint64_t at = 0x1000; onBudget.next(at); at += 88)
        ++taken;
    EXPECT_EQ(taken, 2u) << "a count beyond the table puts its chains on the budget";
    EXPECT_EQ(host.output,
              "Count 4294967295 read from the target is more than the 48806446 this table holds; walking 48806446.\n"
              "List walk stopped after 3 elements.\n");
}

// A count from the target beyond what its table holds is told once per command and bounded.
TEST_F(ExtensionTest, ATargetCountBeyondItsTableIsBoundedAndToldOnce) {
    EXPECT_EQ(brendl::boundTargetCount(7, 10), 7u);
    EXPECT_EQ(brendl::boundTargetCount(10, 10), 10u);
    EXPECT_EQ(host.output, "");
    EXPECT_EQ(brendl::boundTargetCount(0xFFFFFFFF, 10), 10u);
    EXPECT_EQ(brendl::boundTargetCount(11, 10), 10u);
    EXPECT_EQ(host.output, "Count 4294967295 read from the target is more than the 10 this table holds; walking 10.\n");
    host.clearLogs();
    testkit::run("help", "-l");  // a command of its own
    host.clearLogs();
    EXPECT_EQ(brendl::boundTargetCount(12, 10), 10u);
    EXPECT_EQ(host.output, "Count 12 read from the target is more than the 10 this table holds; walking 10.\n");
}

TEST_F(ExtensionTest, AWalkPollsForABreakBeforeEachElement) {
    brendl::clearAbort();
    host.breakAfterPolls(2);
    brendl::WalkGuard walk;
    unsigned visited = 0;
    while (walk.next())
        ++visited;
    EXPECT_EQ(visited, 2u);
    EXPECT_EQ(brendl::stickyAbort, 1u);
    EXPECT_EQ(host.output, "") << "a break ends the walk silently";
}

TEST_F(ExtensionTest, ATargetTextIsReadAtItsWholeAddress) {
    host.memory.putText(0x1000, "abc");
    std::string text;
    EXPECT_TRUE(brendl::readTargetText(0x1000, "name", 16, text));
    EXPECT_EQ(text, "abc");
    host.clearLogs();
    EXPECT_FALSE(brendl::readTargetText(0x100001000, "name", 16, text));
    EXPECT_TRUE(host.reads.empty()) << "no read at the cut address";
    EXPECT_EQ(host.output, "Read name @ 0x00001000 failed.\n");
}

TEST_F(ExtensionTest, ATargetTextStopsAtItsRoom) {
    host.memory.putText(0x2000, "abcdef");
    std::string text;
    EXPECT_TRUE(brendl::readTargetText(0x2000, "name", 4, text));
    EXPECT_EQ(text, "abcd");
    ASSERT_EQ(host.reads.size(), 1u) << "the room fits its page: one request";
    EXPECT_EQ(host.reads[0].size, 4u) << "nothing beyond the room is asked for";
}

}  // namespace
}  // namespace walk_test
