/*
 * Entry point: passes the arguments to kablo::run and exits with its result.
 */
#include "run.h"

int main(int argc, char** argv) { return kablo::run(argc, argv); }
