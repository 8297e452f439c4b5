// The switch loop of the data-movement views, in every flavour.
#pragma once

#include "framework/abort.h"
#include "framework/args.h"

namespace brendl {

// Reads the switches after the address, with a break test for each one; false after a break.
// take(letter) gets each result; a lone "-" ends the switches (the parser would start over at the
// beginning of the text, so the loop would never end).
template <typename Take>
bool readDmSwitches(const char* args, const char* letters, Take take)
{
    for (;;) {
        const int result = strOpt(args, letters);
        if (result == -1)
            return true;
        if (abortRequested())
            return false;
        if (result == '?' && optPosition == nullptr)
            return true;
        take(result);
    }
}

}  // namespace brendl
