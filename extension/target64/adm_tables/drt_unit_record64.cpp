// The unit table entry of a 64-bit target and the ADM_DATA address the drt sections share.
#include "target64/adm_tables/drt_unit_record64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/target.h"
#include "target64/typed_read.h"

#include <algorithm>

namespace brendl::t64 {

// The ADM_DATA address stays 0 until drt_adm_data reads it, and drt_forget_target sets it back to
// 0.
std::uint64_t drt_adm_data_addr = 0;
DrtTargetState drt_target;

namespace {

constexpr const char* kAdmType = "ADM_DATA";
constexpr const char* kAdmPointer = "VERIDADOR!adm_data_ptr";
constexpr const char* kUnitType = "LOGICAL_UNIT";

}  // namespace

std::uint64_t drt_adm_data()
{
    // The pointer is read only while the cached address is 0. A read that yields 0 is therefore
    // tried again on the next call, and drt_forget_target resets it so each command reads it
    // afresh.
    if (drt_adm_data_addr == 0)
        drt_adm_data_addr = readTargetPointer(host::getExpression(kAdmPointer), kAdmType);
    return drt_adm_data_addr;
}

bool drt_probe_adm_pointer()
{
    const std::uint64_t symbol = resolveSymbol(kAdmPointer);
    if (symbol == 0)
        return false;
    std::uint32_t word = 0, done = 0;
    // This only checks that a 4-byte read at the symbol succeeds. The word itself is discarded;
    // the ADM_DATA pointer is read later, by drt_adm_data.
    if (!host::readMemory(symbol, &word, sizeof word, &done)) {
        host::printReadFailed(kAdmPointer, symbol);
        return false;
    }
    return true;
}

void drt_walk(std::int32_t one, std::uint32_t count, const std::function<bool(std::int32_t, bool)>& entry)
{
    if (!drt_probe_adm_pointer())
        return;
    // For a single entry the callback's result is ignored, and one is not checked against count,
    // so one = 5000 with count 4100 still handles entry 5000.
    if (one >= 0) {
        entry(one, true);
        return;
    }
    // Entries are visited in order until the callback returns false; with count 4100 that is 0 to
    // 4099 unless an entry ends the section early.
    for (std::uint32_t n = 0; n < count; ++n)
        if (!entry(static_cast<std::int32_t>(n), false))
            return;
}

void drt_print_no_type_size(const char* type) { out("Size of type %s is 0.\n", type); }

void drt_forget_target()
{
    drt_adm_data_addr = 0;
    drt_target = DrtTargetState{};
}

bool drt_fetch_table(DrtTableView& view, const char* field, const char* type, std::uint64_t adm)
{
    // The stride is asked for only while it is 0, so a type size of 0 is asked for again on the
    // next fetch, and drt_view_ready turns it into the section's end.
    if (view.stride == 0)
        view.stride = GetTypeSize(type);
    if (GetFieldData(adm, kAdmType, field, sizeof view.table, &view.table) != 0) {
        // Left at 0 so that drt_view_ready fetches the table address again for the next entry.
        view.table = 0;
        printFieldDataFailure(kAdmType, field, adm);
        return false;
    }
    return true;
}

DrtReady drt_view_ready(DrtTableView& view, const char* field, const char* type)
{
    const std::uint64_t adm = drt_adm_data();
    if (view.table == 0 && !drt_fetch_table(view, field, type, adm))
        return DrtReady::skipEntry;
    if (view.stride == 0) {
        drt_print_no_type_size(type);
        return DrtReady::endSection;
    }
    return DrtReady::go;
}

bool drt_read_entry(const DrtTableView& view, std::int32_t n, const char* type, std::span<std::uint8_t> buffer)
{
    // Cleared first: a target type smaller than the buffer leaves no earlier entry's bytes behind.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    const std::uint64_t address = drt_entry_address(view, n);
    // The smaller of stride and buffer is read: a stride of 700 into the 664-byte unit image reads
    // 664 bytes, while a stride of 600 reads 600 and leaves bytes 600 to 663 zero.
    const std::uint32_t size = std::min<std::uint32_t>(view.stride, static_cast<std::uint32_t>(buffer.size()));
    std::uint32_t done = 0;
    // A short read counts as a failure, just as a failed one does.
    if (!host::readMemory(address, buffer.data(), size, &done) || done != size) {
        host::printReadFailed(type, address);
        return false;
    }
    return true;
}

bool drt_fetch_unit_table(DrtTableView& view, std::uint64_t adm)
{
    return drt_fetch_table(view, "glut_tabl", kUnitType, adm);
}

bool drt_read_unit(const DrtTableView& view, std::int32_t n, DrtUnitImage& image)
{
    return drt_read_entry(view, n, kUnitType, image);
}

View drt_unit_fru_info(const View& unit, std::int32_t index)
{
    // Indexes outside 0 to 15 (lu64::fru_info.count) give an empty View instead of an element.
    if (index < 0 || index >= static_cast<std::int32_t>(lu64::fru_info.count))
        return {};
    return unit.element(lu64::fru_info, static_cast<std::uint32_t>(index));
}

}  // namespace brendl::t64
