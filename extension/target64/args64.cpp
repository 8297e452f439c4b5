/*
 * Both readers forward to getArgToken64, passing true to skip backquotes and false to refuse them.
 */
#include "target64/args64.h"

#include "framework/args.h"

namespace brendl::t64 {

std::uint64_t getArgN64(const char* text, unsigned n) { return getArgToken64(text, n, true); }

std::uint64_t getArgN64Strict(const char* text, unsigned n) { return getArgToken64(text, n, false); }

}  // namespace brendl::t64
