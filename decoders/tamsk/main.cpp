/*
 * Runs the decoder on the command-line arguments and prints to standard output.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "run.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return tamsk::run(args, stdout);
}
