// Grouping requests into time buckets and printing the duration report.
#pragma once

#include "log_object.h"

#include <cstddef>
#include <vector>

namespace wexam {

// A run of consecutive requests of the sorted array.
struct Bucket {
    size_t begin;
    size_t end;
};

// Sorts the requests by time and groups them; every bucket holds at least one request.
int createBuckets(Requests& requests, std::vector<Bucket>& buckets, int interval);

// Prints the report through _o.
int processBuckets(const Requests& requests, const std::vector<Bucket>& buckets, int filter,
                   bool exclude);

} // namespace wexam
