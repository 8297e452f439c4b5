/*
 * Guards walks over target lists and tables against cycles, runaway lengths and user breaks. Each
 * WalkGuard::next checks, in order: an earlier stop, a break, a spent budget, then its own table
 * bound, a chain's page count, or the step budget shared by all walks of a command. visit records
 * each element in a VisitedSet so that a repeat ends the walk as a cycle. Stop and bound notices
 * print once per command, and row flags let a stop line start on a fresh line. startCommandWalks
 * resets the shared budget and these once-only notices.
 */
#include "framework/walk.h"

#include "framework/abort.h"
#include "framework/host.h"
#include "framework/output.h"
#include "framework/state.h"

namespace brendl {

namespace {
constexpr std::uint32_t kDefaultWalkStepLimit = 100000;
// Counted up, so that a limit lowered by a test holds at once.
std::uint32_t stepsTaken = 0;
// Once set, every later next on any guard stops with budget until the budget is refilled.
bool budgetSpent = false;
bool budgetStopPrinted = false;
bool countBoundPrinted = false;
// rowOpen says the caller's output row still lacks its newline; rowClosed records that a stop line
// supplied it.
bool rowOpen = false;
bool rowClosed = false;
const ResetHook resetWalkLimit([] {
    walkStepLimit = kDefaultWalkStepLimit;
    stepsTaken = 0;
    budgetSpent = false;
    budgetStopPrinted = false;
    countBoundPrinted = false;
    rowOpen = false;
    rowClosed = false;
});

// A stop line starts a line of its own.
void closeRowForStopLine() {
    if (!rowOpen)
        return;
    out("\n");
    rowOpen = false;
    rowClosed = true;
}

// Fibonacci hashing spreads page headers laid out at a fixed stride over the slots.
std::size_t slotOf(std::uint64_t element, std::size_t mask) {
    // Multiplies by the 64-bit golden-ratio constant and keeps bits from 20 up, masked to the
    // table size.
    return static_cast<std::size_t>((element * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}
}  // namespace

std::uint32_t walkStepLimit = kDefaultWalkStepLimit;

void refillWalkBudget() {
    stepsTaken = 0;
    budgetSpent = false;
}

void startCommandWalks() {
    refillWalkBudget();
    budgetStopPrinted = false;
    countBoundPrinted = false;
    rowOpen = false;
    rowClosed = false;
}

void startWalkHalf() {
    // Clears stickyAbort as well as the step count, so this half starts fresh on both.
    stickyAbort = 0;
    refillWalkBudget();
}

bool walkBudgetSpent() { return budgetSpent; }

std::uint32_t boundTargetCount(std::uint32_t count, std::uint32_t most) {
    if (count <= most)
        return count;
    // The notice prints once per command, however many counts are cut.
    if (!countBoundPrinted) {
        countBoundPrinted = true;
        out("Count %u read from the target is more than the %u this table holds; walking %u.\n", count, most, most);
    }
    return most;
}

bool VisitedSet::insert(std::uint64_t element) {
    // Zero marks an empty slot in the table, so a zero element is tracked by its own flag.
    if (element == 0) {
        bool fresh = !hasZero_;
        hasZero_ = true;
        return fresh;
    }
    // Grows before the table would pass half full, which keeps probes short and ensures an empty
    // slot ends every probe; the first insert allocates 64 slots.
    if ((count_ + 1) * 2 > slots_.size())
        grow();
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(element, mask);; i = (i + 1) & mask) {
        if (slots_[i] == element)
            return false;
        if (slots_[i] == 0) {
            slots_[i] = element;
            ++count_;
            return true;
        }
    }
}

void VisitedSet::grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    // Sizes stay powers of two (64, 128, ...), so size-1 works as a mask.
    slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
    std::size_t mask = slots_.size() - 1;
    for (std::uint64_t element : old) {
        if (element == 0)
            continue;
        std::size_t i = slotOf(element, mask);
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = element;
    }
}

// budget_ is set when the page count exceeds most. The notice is then printed, and the walk falls
// back to the shared step budget instead of counting pages.
ChainBound::ChainBound(std::uint32_t pageCount, std::uint32_t most) : budget_(pageCount > most), left_(pageCount) {
    if (budget_)
        boundTargetCount(pageCount, most);
}

bool WalkGuard::next() {
    if (stop_ != WalkStop::none)
        return false;
    if (abortRequested())
        return ended(WalkStop::brk);
    if (budgetSpent)
        return ended(WalkStop::budget);
    // A table's own bound counts down its entries; visit then also charges the shared budget.
    if (ownBound_) {
        if (tableLeft_ == 0)
            return ended(WalkStop::bound);
        --tableLeft_;
        return true;
    }
    // A chain within its bound counts down its pages and does not touch the step budget.
    if (chains_ && !chains_->budget_) {
        if (chains_->left_ == 0)
            return ended(WalkStop::bound);
        --chains_->left_;
        return true;
    }
    return takeBudgetStep();
}

bool WalkGuard::takeBudgetStep() {
    // With the default limit of 100000, the 100001st step stops the walk. Counting up lets a limit
    // lowered mid-command take effect at the next step.
    if (stepsTaken >= walkStepLimit) {
        budgetSpent = true;
        if (!budgetStopPrinted) {
            budgetStopPrinted = true;
            closeRowForStopLine();
            out("List walk stopped after %u elements.\n", walkStepLimit);
        }
        return ended(WalkStop::budget);
    }
    ++stepsTaken;
    return true;
}


bool WalkGuard::visit(std::uint64_t element) {
    // A guard with its own bound still charges the shared budget for each element, so a table walk
    // is capped by both.
    if (!next() || (ownBound_ && !takeBudgetStep()))
        return false;
    if (visited_.insert(element))
        return true;
    return ended(WalkStop::cycle);
}

bool WalkGuard::next(std::uint64_t element) {
    // Records whether the guard was live before this call, so the cycle message prints only for
    // the visit that found the cycle, not for calls after an earlier stop.
    bool walking = stop_ == WalkStop::none;
    if (visit(element))
        return true;
    if (walking && stop_ == WalkStop::cycle) {
        closeRowForStopLine();
        // "%p" is read in the table form's pointer width.
        if (host::pointerWidth() == msfmt::PointerWidth::Bits32)
            out("List walk stopped: 0x%p was already visited.\n", static_cast<std::uint32_t>(element));
        else
            out("List walk stopped: 0x%p was already visited.\n", element);
    }
    return false;
}

bool WalkGuard::nextNumber(std::uint32_t number, const char* what) {
    bool walking = stop_ == WalkStop::none;
    if (visit(number))
        return true;
    if (walking && stop_ == WalkStop::cycle) {
        closeRowForStopLine();
        out("List walk stopped: %s %u was already visited.\n", what, number);
    }
    return false;
}

bool WalkGuard::nextOnRow(std::uint64_t element, bool open, bool& rowEnded) {
    markRowOpen(open);
    bool took = next(element);
    // rowEnded reports whether a stop line closed the caller's open row. The flags are cleared
    // afterwards, so a later stop line adds no stray newline.
    rowEnded = rowClosed;
    markRowOpen(false);
    return took;
}

void markRowOpen(bool open) {
    rowOpen = open;
    rowClosed = false;
}

bool rowClosedByStop() { return rowClosed; }

}  // namespace brendl
