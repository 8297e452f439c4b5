#include "report_bodies.h"

#include <vector>

namespace kablo {

// Report bodies by number; a number without a body prints the frame only.
std::span<const ReportBody> report_bodies()
{
    static const std::vector<ReportBody> all = [] {
        std::vector<ReportBody> bodies;
        for (std::span<const ReportBody> family :
             {array_report_bodies(), hardware_report_bodies(), logical_report_bodies(), pool_report_bodies()})
            bodies.insert(bodies.end(), family.begin(), family.end());
        return bodies;
    }();
    return all;
}

}  // namespace kablo
