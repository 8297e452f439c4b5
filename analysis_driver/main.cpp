// hessel: runs the configured analysis tools over the log collection in the working
// directory.
#include "analysis_driver/driver_state.h"
#include "analysis_driver/embedded_perl.h"
#include "analysis_driver/messages.h"
#include "analysis_driver/options.h"
#include "analysis_driver/run.h"
#include "analysis_driver/startup.h"

int main(int argc, char** argv)
{
    using namespace hessel;
    // The shared driver state is set up before anything reads it.
    globals_init();
    driver.verbosity = 0;
    embed_init(argc, argv);
    run_context c;
    // Negative means go on; -v and -h return 0 and end the run here.
    int status = parse_options(argc, argv, c.cl);
    if (status < 0) {
        // start_up uses the same rule: only a negative result lets the run proceed.
        status = start_up(c);
        if (status < 0)
            status = perform_run(c);
        debug_line(1, "Exiting %s (%s)", PROGRAM_NAME, status == 0 ? "success" : "fail");
    }
    // Reached on every path, including the -v and -h exits, in the reverse order of setup.
    globals_free();
    embed_term();
    return status;
}
