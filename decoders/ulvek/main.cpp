// Ulvek: login-accounting records of the storage processors as a history report.
#include "run.h"

int main(int argc, char** argv) { return ulvek::ulvek_main(argc, argv); }
