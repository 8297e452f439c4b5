#pragma once
// Bodies of the built-in steps that work on the configured lists.

namespace hessel {

void create_dirs();       // every `directory` entry emptied or made
void precleanup();        // savefile entries into savedir, then the run's old files removed
void postcleanup();       // trace (and, while debugging, debug) files into debugdir
void postrun_rename();    // Vedrix_<name> becomes Vedrix_<NAME_TAG>_<name>
void start_cache();       // a fresh cache directory becomes the working directory
void end_cache();         // results moved back, the cache emptied; only after start_cache

}  // namespace hessel
