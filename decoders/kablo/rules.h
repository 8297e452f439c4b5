// Filter rules made from the data file's commands and applied by the tree passes.
#pragma once

#include <string>
#include <vector>

namespace kablo {

enum class RuleKind { none, index, embed, hide, rename, select, report, marker, hash, key };

struct filter {
    RuleKind kind = RuleKind::none;
    std::vector<std::string> path;  // from the last component of the path to the first
    bool has_text = false;
    std::string text;
    int hash_table = -1;
};

extern std::vector<filter> filters;  // in data-file order

filter& filter_alloc();
void filter_free();
// Cuts path at every '.', dropping empty components.
void filter_tag_create(filter& rule, const std::string& path);

}  // namespace kablo
