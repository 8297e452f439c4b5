#include "report_frame.h"

namespace kablo {

// Report bodies by number; a number without a body prints the frame only.
std::span<const ReportBody> report_bodies() { return {}; }

}  // namespace kablo
