/*
 * Builds the opening and closing banners of a run from configuration settings and the page width.
 * Each banner is printed with a rule of asterisks to both standard output and standard error, and
 * the header and footer texts are also written on their own into the report.
 */
#include "analysis_driver/banners.h"

#include "analysis_driver/driver_state.h"
#include "analysis_driver/streams.h"
#include "analysis_driver/text.h"
#include "analysis_driver/variables.h"

#include <cstdio>

namespace hessel {
namespace {

void print_both(const std::string& first, const std::string& second)
{
    // Standard output gets the pair first and then standard error, so both streams receive the
    // same two lines.
    for (FILE* stream : {stdout, stderr})
        fprintf(stream, "%s\n%s\n", first.c_str(), second.c_str());
}

}  // namespace

std::string banner_header()
{
    std::string rev = format_text("REV: %s", setting_text("vedrix.version"));
    std::string build = format_text("BUILD DATE %s", setting_text("vedrix.build"));
    return format_columns(setting_text("vedrix.name"), rev.c_str(), build.c_str(), driver.page_width);
}

std::string banner_footer()
{
    // START_TIME is unescaped before it goes into the footer, while the end time is read at the
    // moment the footer is built.
    std::string start_time = var_get("START_TIME");
    std::string complete = format_text("%s Complete", setting_text("vedrix.name"));
    std::string start = format_text("Start: %s", unescape(start_time).c_str());
    std::string end = format_text("End: %s", get_timestamp().c_str());
    return format_columns(complete.c_str(), start.c_str(), end.c_str(), driver.page_width);
}

void print_header()
{
    print_both(banner_header(), make_rule('*', driver.page_width));
}

void print_footer()
{
    print_both(make_rule('*', driver.page_width), banner_footer());
}

}  // namespace hessel
