/*
 * Keeps the filter rules in data-file order and splits a rule's dotted path into components stored
 * last-first.
 */
#include "rules.h"

namespace kablo {

std::vector<filter> filters;

filter& filter_alloc() { return filters.emplace_back(); }

void filter_free() { filters.clear(); }

void filter_tag_create(filter& rule, const std::string& path)
{
    size_t start = 0;
    // Using <= lets the text after the final dot be taken. Because each part goes to the front,
    // "a.b.c" is stored as c, b, a.
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            dot = path.size();
        if (dot > start)
            rule.path.insert(rule.path.begin(), path.substr(start, dot - start));
        start = dot + 1;
    }
}

}  // namespace kablo
