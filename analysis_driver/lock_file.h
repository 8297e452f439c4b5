#pragma once
// The lock file that keeps two runs off one incident directory (named by LOCKFILE).

namespace hessel {

// 1 when this call made the lock file; until undo_lock, SIGINT and SIGTERM remove it
// before they end the process. A lock another run holds is printed and marked
// foreign in run_flags; 0 then, and for every failure or when no lock file is configured.
int do_lock();

// 0 when the lock file is gone (or none is configured), -1 on a failure.
int undo_lock();

}  // namespace hessel
