// The second platform's !lccrbq head (the driver keeps four buses of queue heads for each message
// type) and its LCC port samples, read one by one.
#include "platform_variants/enclosure/second_platform_layouts.h"

#include "enclosure/environ_local.h"
#include "enclosure/lcc_port_samples.h"
#include "framework/host.h"
#include "framework/output.h"

namespace brendl::second_platform {

namespace {
constexpr std::uint32_t kMessageTypes = 2, kBusesPerType = 4;
}  // namespace

bool lccRbqSlot(std::uint32_t messType, std::uint32_t busNum, std::uint32_t& slot) {
    if (messType >= kMessageTypes || busNum >= kBusesPerType) {
        out("Enter a value for mess_type between 0 and %d and bus_num between 0 and %d\n", kMessageTypes - 1,
            kBusesPerType - 1);
        return false;
    }
    slot = kBusesPerType * messType + busNum;
    return true;
}

namespace {
// One sample of width bytes from the array at the target address held in field.
bool readSample(const View& element, Field field, std::uint32_t index, std::uint32_t width, void* value) {
    std::uint32_t done = 0;
    std::uint64_t address = std::uint64_t{element.word(field)} + std::uint64_t{index} * width;
    return host::readMemory(static_cast<std::uint32_t>(address), value, width, &done) && done == width;
}
}  // namespace

bool lccPortSampleLines(std::uint32_t bus, std::uint32_t slot, std::uint32_t port, const View& element,
                        std::uint32_t samples) {
    const LccPortStatsLayout& P = enclosureLayouts().lccPortStats;
    for (std::uint32_t j = 0; j < samples; ++j) {
        std::int64_t recorded = 0;
        std::uint32_t lcv = 0, crc = 0, lip = 0;
        if (!readSample(element, P.timeHistory, j, 8, &recorded) || !readSample(element, P.lcvHistory, j, 4, &lcv) ||
            !readSample(element, P.crcHistory, j, 4, &crc) || !readSample(element, P.lipHistory, j, 4, &lip))
            return true;
        lcc_port_sample_line(bus, slot, port, recorded, lcv, crc, lip);
    }
    return true;
}

}  // namespace brendl::second_platform
