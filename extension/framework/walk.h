// The guard of every walk over target memory: a break test before each element, and one budget
// of elements per command, since a list in target memory may loop back on itself. Every walk of a
// command draws on the same budget, nested walks included, so that a loop inside a loop stays
// bounded too. The budget is refilled when a command starts and when it clears the abort flag
// (clearAbort), so a command whose halves each clear the flag gives each half its own budget.
// A walk that is told its elements' addresses also stops where it comes back to one it took.
#pragma once

#include <cstdint>
#include <unordered_set>

namespace brendl {

// Elements one command's walks visit at most (100,000); tests lower it.
extern std::uint32_t walkStepLimit;

// A fresh budget of walkStepLimit elements.
void refillWalkBudget();
// A command starts: a fresh budget, and the budget's and the count bound's lines may be printed
// once again.
void startCommandWalks();

// A count read from the target (pages of a cache table, a queue's length) bounded by the most its
// table holds on this flavour. A larger count is told once per command with
// "Count %u read from the target is more than the %u this table holds; walking %u.\n"
// and the walk takes the bound.
std::uint32_t boundTargetCount(std::uint32_t count, std::uint32_t most);

class WalkGuard {
public:
    WalkGuard() = default;
    // A walk over a table whose size the target gives (a cache's pages): it may visit all
    // tableElements of it, whatever is left of the command's budget, and does not draw on it.
    explicit WalkGuard(std::uint32_t tableElements) : ownBound_(true), tableLeft_(tableElements) {}

    // True when the walk may take its next element. False after a break (sticky abort set,
    // nothing printed) or once the command's budget is spent; the budget's stop line
    // "List walk stopped after %u elements.\n" is printed once per command, however many walks
    // it stops. A table walk ends silently after its last element.
    bool next();

    // The same for a list element at target address `element`; false as well when this walk
    // took that element before (a damaged list that closes into a cycle), which stops it with
    // "List walk stopped: 0x%p was already visited.\n". A ring that ends where it comes back
    // to its head tests for the head before asking, and so still ends silently. A list walk
    // with a table's bound (a chain of cache pages, at most the table's pages long) draws on the
    // command's budget as well, so that it outlives neither.
    bool next(std::uint64_t element);

    // True once the walk stopped at an element it had visited (a cycle, not a break or the budget).
    bool cycled() const { return cycled_; }

private:
    bool takeBudgetStep();

    bool stopped_ = false;
    bool cycled_ = false;
    bool ownBound_ = false;
    std::uint32_t tableLeft_ = 0;
    std::unordered_set<std::uint64_t> visited_;
};

}  // namespace brendl
