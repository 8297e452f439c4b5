#pragma once
// The -r listing: every configured script prints its own version; those that answer with
// status 0 are counted.

namespace hessel {

void do_revisions();

}  // namespace hessel
