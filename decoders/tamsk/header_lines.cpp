/*
 * Turns record headers from the dump into one report line each. The standard head shows its magic
 * and big-endian length, and timestamps use one of two year and month conventions. Fixed-width
 * text fields are cut at their first zero byte.
 */
#include "header_lines.h"

#include <cstring>

#include "byte_order.h"
#include "variants.h"

namespace tamsk {

namespace {

std::string stamp_text(const timestamp_s& time, int year_base, int month_base)
{
    char text[64];
    // Only the year and month are shifted by the bases; day and time print as stored.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d-%02d:%02d:%02d", time.year + year_base,
                  time.month + month_base, time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace

std::string format_stdhead(const standard_head_s& head)
{
    char text[32];
    std::snprintf(text, sizeof text, "%c%c%c%c %05d", head.magic[0], head.magic[1], head.magic[2],
                  head.magic[3], cvt_to_short(head.length, cvt_big));
    return text;
}

std::string format_timestamp(const timestamp_s& time)
{
    return stamp_text(time, 2000, 0);
}

std::string format_perl_localtime(const timestamp_s& time)
{
    return stamp_text(time, 1900, 1);
}

std::string field_text(const char* field, std::size_t size)
{
    // When there is no zero byte the whole field is used, so a full field with no terminator still
    // prints without reading past it.
    const void* end = std::memchr(field, 0, size);
    return std::string(field, end ? static_cast<const char*>(end) - field : size);
}

void dump_session_header(const session_head_s& session, std::FILE* report)
{
    // The five session bytes print as one two-digit value followed by two colon-joined pairs.
    const uint8_t* n = session.numbers;
    std::fprintf(report, "SESSION: %s %02d %02d:%02d %02d:%02d %s\n",
                 format_stdhead(session.head).c_str(), n[0], n[1], n[2], n[3], n[4],
                 format_timestamp(session.time).c_str());
}

void dump_fru_header(const fru_head_s& fru, std::FILE* report)
{
    // The FRU number is a 4-byte big-endian value, and the three location bytes are joined by
    // underscores; each text field is right-aligned to the field's width.
    std::fprintf(report, "  FRU: %s %4lu %1d_%02d_%03d %21s %13s %10s %s\n",
                 format_stdhead(fru.head).c_str(),
                 static_cast<unsigned long>(cvt_to_long(fru.number, cvt_big)), fru.location[0],
                 fru.location[1], fru.location[2],
                 field_text(fru.first_text, sizeof fru.first_text).c_str(),
                 field_text(fru.part_number, sizeof fru.part_number).c_str(),
                 field_text(fru.last_text, sizeof fru.last_text).c_str(),
                 format_timestamp(fru.time).c_str());
}

void dump_data_header(const data_head_s& data, std::FILE* report)
{
    std::fprintf(report, "    DATA: %s %s\n", format_stdhead(data.head).c_str(),
                 cvt_varient_id(data.variant_id));
}

void dump_brop_header(const brisca_over_provisioning_head_s& brop, std::FILE* report)
{
    // This header uses the 1900-based timestamp, and its length, which counts the text after the
    // header, prints as a plain number instead of through format_stdhead.
    std::fprintf(report, "  BROP: %s length:%llu\n", format_perl_localtime(brop.time).c_str(),
                 static_cast<unsigned long long>(cvt_to_short(brop.head.length, cvt_big)));
}

}  // namespace tamsk
