/*
 * Decodes vendor log page 0x30, a SMART data block made of a table of 12-byte attributes followed
 * by a status block and a checksum. parse_log_page_30 pulls the host and NAND write counters into
 * the drive's log_30 summary. page30_formatted_dump either prints every attribute and the status
 * line, or, when only write amplification is asked for, prints both counters in 32 MiB units.
 */
#include "smart_page.h"

#include "byte_order.h"
#include "drive_info.h"
#include "drive_models.h"
#include "page_text.h"

namespace tamsk {

namespace {

// Slot 0 starts at byte 6; 30 slots of 12 bytes end at 6 + 360 = 366, where the status block
// begins.
constexpr std::size_t attributes_at = 6;
constexpr std::size_t attribute_size = 12;
// The raw value is bytes 5 to 10 of an attribute, read little-endian: slot 2 reads bytes 35 to 40
// of the page.
constexpr std::size_t raw_value_at = 5;
constexpr int raw_value_bytes = 6;
constexpr std::size_t status_at = 366;
constexpr std::size_t checksum_at = 515;

constexpr uint8_t host_writes_id = 0xF7;
constexpr uint8_t nand_writes_id = 0xF8;

// Host writes count 512-byte units, NAND writes 8,192-byte units; both are shown in 32 MiB.
constexpr uint64_t host_units_per_32mb = 65536;
// 65,536 × 512 and 4,096 × 8,192 both come to 33,554,432 bytes.
constexpr uint64_t nand_units_per_32mb = 4096;

std::size_t attribute_offset(int slot)
{
    return attributes_at + std::size_t(slot) * attribute_size;
}

uint64_t raw_value(std::span<const uint8_t> page, int slot)
{
    return cvt_value_to_ll(bytes_at(page, attribute_offset(slot) + raw_value_at).data(), ll_little,
                           raw_value_bytes);
}

void write_status_line(std::span<const uint8_t> page, std::FILE* report)
{
    // The 16-bit field at status offsets 2 and 3 is read big-endian, unlike the attribute raw
    // values.
    auto at = [&](std::size_t i) { return byte_at(page, status_at + i); };
    std::fprintf(report,
                 "      offl:%02x selfexe:%02x time:%05dd, vend:%02x cap:%02x,%02x%02x errlog:%02x "
                 "selfchkpt:%02x %dmin %dmin chksum %02x\n",
                 at(0), at(1), be16_at(page, status_at + 2), at(4), at(5), at(6), at(7), at(8), at(9),
                 at(10), at(11), byte_at(page, checksum_at));
}

void write_amplification_line(const char* name, uint64_t count, uint64_t units, const char* missing,
                              std::FILE* report)
{
    // count_not_found means the attribute was absent from the page; otherwise the count is divided
    // down, so 131,072 host units print as 2.
    if (count == count_not_found)
        std::fprintf(report, "      WARN: %s not found\n", missing);
    else
        std::fprintf(report, "      %s\n",
                     format_log_page_parameter_name_value_string(name, count / units).c_str());
}

}  // namespace

void parse_log_page_30(std::span<const uint8_t> page, log_30_s& summary)
{
    // Reset first, so a page without 0xF7 or 0xF8 leaves those fields as initialize_log_30 set
    // them; if an id appears twice, the later slot wins.
    initialize_log_30(summary);
    for (int slot = 0; slot < smart_attribute_count; ++slot) {
        uint8_t id = byte_at(page, attribute_offset(slot));
        if (id == host_writes_id)
            summary.host_writes = raw_value(page, slot);
        else if (id == nand_writes_id)
            summary.nand_writes = raw_value(page, slot);
    }
}

std::string format_attribute(std::span<const uint8_t> page, int slot)
{
    std::size_t at = attribute_offset(slot);
    uint8_t id = byte_at(page, at);
    uint64_t raw = raw_value(page, slot);
    char text[128];
    std::snprintf(text, sizeof text, "attr# %02x (%3d)  %04x %02x %02x 0x%012llx (%15lld)", id, id,
                  be16_at(page, at + 2), byte_at(page, at + 3), byte_at(page, at + 4),
                  static_cast<unsigned long long>(raw), static_cast<long long>(raw));
    return text;
}

void page30_formatted_dump(std::span<const uint8_t> page, int count, unsigned print_mask,
                           drive_info_s& drive, std::FILE* report)
{
    // Parsed on every call whatever the mask, so drive.log_30 is filled even when nothing is
    // printed.
    parse_log_page_30(page, drive.log_30);
    if (print_mask & print_formatted) {
        std::fprintf(report, "%s rev:%02x,%02x\n", format_smart_data_page_header(page).c_str(),
                     byte_at(page, 4), byte_at(page, 5));
        for (int slot = 0; slot < smart_attribute_count; ++slot)
            if (slot == 0 || byte_at(page, attribute_offset(slot)) != 0)
                std::fprintf(report, "      %s\n", format_attribute(page, slot).c_str());
        write_status_line(page, report);
    } else if ((print_mask & print_write_amplification) && is_tabrik_drive(drive.fru.part_number)) {
        write_amplification_line("HOST_WRITES_32MB", drive.log_30.host_writes, host_units_per_32mb,
                                 "host writes", report);
        write_amplification_line("NAND_WRITES_32MB", drive.log_30.nand_writes, nand_units_per_32mb,
                                 "nand writes", report);
    }
}

}  // namespace tamsk
