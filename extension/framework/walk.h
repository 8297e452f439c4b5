// The guard of every walk over target memory: a break test before each element, a cycle test for
// list elements, and one budget of elements per command, since a damaged list may be any length.
//
// Why a walk ended decides what the command does next:
//   - a break (Ctrl-C): the sticky abort flag is set; the command does what its description gives
//     a break (most end, some end only the walk or the half);
//   - a cycle or the chain's own bound: only this walk is over; the command goes on as it does
//     where that list ends (totals, the next queue, the not-found lines);
//   - the budget: the command is over right after the budget's stop line; every later walk of
//     the command stops at once, and no total or not-found line follows.
//
// Walks that never draw on the budget: a loop over the indices of a table of constant size
// (WalkGuard(n) with next()), and the page chains of one cache page table, which share that
// table's page count (ChainBound). Every other chain draws on it, nested walks included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brendl {

// Elements one command's walks visit at most (100,000); tests lower it.
extern std::uint32_t walkStepLimit;

// A fresh budget of walkStepLimit elements.
void refillWalkBudget();
// A command starts: a fresh budget, and the budget's and the count bound's lines may be printed
// once again.
void startCommandWalks();
// A half of a two-half command starts (each half of the cache finders runs as if alone): the
// abort flag cleared and a fresh budget. Other clears of the flag do not refill it.
void startWalkHalf();
// True once the command's budget is spent: the command ends, and no later walk starts.
bool walkBudgetSpent();

// A count read from the target (pages of a cache table, a queue's length) bounded by the most its
// table holds on this flavour. A larger count is told once per command with
// "Count %u read from the target is more than the %u this table holds; walking %u.\n"
// and the walk takes the bound.
std::uint32_t boundTargetCount(std::uint32_t count, std::uint32_t most);

// The elements a walk took, to tell where a damaged list comes back to one of them: an open
// hash of addresses kept at most half full, 16 to 32 bytes an element (4 MiB for a chain of
// 250,000 pages).
class VisitedSet {
public:
    // True when `element` was not in the set (it is now).
    bool insert(std::uint64_t element);
    std::size_t size() const { return count_ + (hasZero_ ? 1 : 0); }

private:
    void grow();
    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
    bool hasZero_ = false;
};

// The page chains of one cache page table walked in one command: together at most the table's
// page count, whatever is left of the budget. A count beyond the most the table can hold is told
// with the count line and puts the chains on the budget; so does a table with no such cap.
class ChainBound {
public:
    ChainBound(std::uint32_t pageCount, std::uint32_t most);
    // Chains on the command's budget (a 64-bit table with no cap on its page count).
    static ChainBound onBudget() { return ChainBound(); }

private:
    ChainBound() = default;
    friend class WalkGuard;
    bool budget_ = true;
    std::uint64_t left_ = 0;
};

enum class WalkStop : std::uint8_t {
    none,    // still walking (or ended where its list ends)
    brk,     // a Ctrl-C break; the sticky abort flag is set
    cycle,   // came back to an element it took: only this walk is over
    bound,   // the chain's own bound: only this walk is over
    budget,  // the command's budget is spent: the command is over
};

class WalkGuard {
public:
    // A list walk on the command's budget.
    WalkGuard() = default;
    // With next(): a loop over a table's tableElements slots, off the budget. With next(element):
    // a chain bounded by a count read from the target, on the budget as well.
    explicit WalkGuard(std::uint32_t tableElements) : ownBound_(true), tableLeft_(tableElements) {}
    // A page chain of one cache page table: its elements are counted against `bound`.
    explicit WalkGuard(ChainBound& bound) : chains_(&bound) {}

    // True when the walk may take its next element. False after a break, at the end of a table
    // loop's slots, and once the command's budget is spent: the budget's stop line
    // "List walk stopped after %u elements.\n" is printed once per command.
    bool next();

    // The same for a list element at target address `element`; false as well when this walk
    // took that element before (a damaged list that closes into a cycle), which stops it with
    // "List walk stopped: 0x%p was already visited.\n". A ring that ends where it comes back
    // to its head tests for the head before asking, and so still ends silently.
    bool next(std::uint64_t element);

    // A chain of numbers (units, groups, indices): the cycle line names the number,
    // "List walk stopped: %s %u was already visited.\n" with `what` ("unit").
    bool nextNumber(std::uint32_t number, const char* what);

    // next(element) for a walk that prints its elements along a row: when rowOpen, a stop line
    // ends the row first and rowEnded answers true (the caller's column count starts again).
    bool nextOnRow(std::uint64_t element, bool rowOpen, bool& rowEnded);

    WalkStop stop() const { return stop_; }
    // Only this walk is over (a cycle or its own bound): go on as where the list ends.
    bool walkOver() const { return stop_ == WalkStop::cycle || stop_ == WalkStop::bound; }
    // A break or the budget: what most commands end on. Those whose description lets a break end
    // only the walk test walkBudgetSpent() instead.
    bool commandOver() const { return stop_ == WalkStop::brk || stop_ == WalkStop::budget; }

private:
    bool ended(WalkStop why) {
        stop_ = why;
        return false;
    }
    bool takeBudgetStep();
    bool visit(std::uint64_t element);

    WalkStop stop_ = WalkStop::none;
    bool ownBound_ = false;
    std::uint32_t tableLeft_ = 0;
    ChainBound* chains_ = nullptr;
    VisitedSet visited_;
};

// The output row a walk's lines are printed on. A caller that leaves its row open (text without
// its line end) while a walk goes on marks it so; a stop line printed meanwhile ("List walk
// stopped ...") closes the row first with "\n", and rowClosedByStop() then tells the caller not to
// end that row again. A command starts with its row ended.
void markRowOpen(bool open);
bool rowClosedByStop();

}  // namespace brendl
