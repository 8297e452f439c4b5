// The switch loop of the data-movement views, in every flavour.
#pragma once

#include "framework/abort.h"
#include "framework/args.h"

namespace brendl {

// Reads the switches after the address, with a break test for each one; false after a break.
// take(letter) gets each result, an unknown switch and a lone "-" too (take passes them over).
template <typename Take>
bool readDmSwitches(const char* args, const char* letters, Take take)
{
    for (;;) {
        const int result = strOpt(args, letters);
        if (result == -1)
            return true;
        if (abortRequested())
            return false;
        take(result);
    }
}

}  // namespace brendl
