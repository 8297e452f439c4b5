/*
 * Entry point: hands the arguments to pavick::run and exits with its status.
 */
#include "updater/run.h"

int main(int argc, char** argv)
{
    return pavick::run(argc, argv);
}
