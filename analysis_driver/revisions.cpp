/*
 * Prints the -r listing. First come a banner and a rule of asterisks page_width wide. Then each
 * configured script is passed to get_script_version as its command line split into words. Last
 * comes the sum of the values those calls return.
 */
#include "analysis_driver/revisions.h"

#include "analysis_driver/banners.h"
#include "analysis_driver/driver_state.h"
#include "analysis_driver/launch.h"
#include "analysis_driver/text.h"

#include <cstdio>

namespace hessel {

void do_revisions()
{
    std::string rule = make_rule('*', driver.page_width);
    printf("%s\n%s\n\n", banner_header().c_str(), rule.c_str());
    int count = 0;
    for (const std::string& script : driver_list("script").items)
        count += get_script_version(argv_split(script.c_str()));
    printf("\n%s\nNumber of scripts bundled in %s: %d\n", rule.c_str(), setting_text("vedrix.name"), count);
}

}  // namespace hessel
