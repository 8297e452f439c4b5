#pragma once
// The banner lines that open and close a run, its report and the revisions listing.
#include <string>

namespace hessel {

std::string banner_header();   // name, "REV: ", "BUILD DATE " in page_width columns
std::string banner_footer();   // "<name> Complete", "Start: ", "End: "
void print_header();           // header and rule, on standard output and standard error
void print_footer();           // rule and footer, the same way

}  // namespace hessel
