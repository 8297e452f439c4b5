// What the shared msgs command reaches of a flavour's message pipes: the printer of one pipe and
// the number of pipes that "-1" lists. Each profile points its Bodies::pipes slot at one of these.
#pragma once

#include <cstdint>

namespace brendl {

struct PipeBodies {
    // msgs_print_pipe: pipe n of the pipe array, whatever n is (it only computes a target address).
    void (*printPipe)(std::uint32_t n);
    // The pipes that "-1" lists, 0 up to this count less one.
    std::uint32_t (*pipeCount)();
};

extern const PipeBodies kPipeBodies32;  // the 32-bit-target flavours' (drvobj_trace/)

namespace t64 {
extern const PipeBodies kPipeBodies64;  // target64/drvobj_trace/
}  // namespace t64

}  // namespace brendl
