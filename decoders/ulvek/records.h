// Saved records, session and uptime pairing, the history report and the raw dump.
#pragma once

#include <cstdio>
#include <memory>
#include <vector>

#include "utmp_record.h"

namespace ulvek {

enum Mode { kDump = 1, kCombine = 2, kHeader = 4 };

// The end record is kept only once a pair is found: most entries never get one, and room for
// it in every entry would double the memory a large file takes.
struct Saved {
    char tag;
    Record rec;
    std::unique_ptr<Record> end; // the record that ends this session or uptime
};

struct Run {
    int mode = 0;
    int debugf = 0;
    std::vector<Saved> saved; // reading order
};

void rec_save(Run& run, const Record& r, char tag);
void rec_match_boot(Run& run, const Record& r, char tag);
void rec_match_login(Run& run, const Record& r, char tag);
void process_record(Run& run, const Record& r, char tag);
void print_records(const Run& run, FILE* report);
// Always on standard output.
void dump_record(const Record& r);

} // namespace ulvek
