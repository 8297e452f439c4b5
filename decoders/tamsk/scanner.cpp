/*
 * Locates record headers in a dump stream and reads them into the caller's record structures.
 * get_header_type drops bytes that cannot belong to a magic and matches the four characters it
 * keeps against magic_table. It then copies the magic into the record that the matching row
 * selects and reads the rest of that header byte by byte; the "TIME" row instead reads
 * newline-terminated text. After a header, get_data reads the record's body and skip_data drops
 * it.
 */
#include "scanner.h"

#include <cstring>

namespace tamsk {

namespace {

constexpr std::size_t magic_length = 4;
// The "TIME" text is stored after the magic and may fill the whole data buffer, but no more.
constexpr std::size_t fuel_gauge_text_limit = data_buffer_size;
constexpr int fuel_gauge_newlines = 3;

enum class destination { session, fru, data, buffer };

struct magic_row {
    const char* magic;
    int result;
    std::size_t header_size;  // 0: text up to the third newline
    destination into;
};

// The magics are all different, so at most one row matches; is_header_char accepts any character
// that occurs in one of these magics.
const magic_row magic_table[] = {
    {"DCS2", header_session, sizeof(session_head_s), destination::session},
    {"DCS1", header_session_old, sizeof(session_head_s), destination::session},
    {"FRU1", header_fru, sizeof(fru_head_s), destination::fru},
    {"DATA", header_data, sizeof(data_head_s), destination::data},
    {"TIME", header_old_fuel_gauge, 0, destination::buffer},
    {"BROP", header_brisca, sizeof(brisca_over_provisioning_head_s), destination::buffer},
};

template <typename Record>
std::span<uint8_t> bytes_of(Record& record)
{
    return {reinterpret_cast<uint8_t*>(&record), sizeof record};
}

// The magic and the rest of the header go into the record the row names, so each record holds its
// full header starting with the magic; "TIME" and "BROP" both land in the shared data buffer.
std::span<uint8_t> record_bytes(destination into, session_head_s& session, fru_head_s& fru,
                                data_head_s& data, data_buffer& buffer)
{
    switch (into) {
    case destination::session: return bytes_of(session);
    case destination::fru: return bytes_of(fru);
    case destination::data: return bytes_of(data);
    case destination::buffer: break;
    }
    return buffer;
}

void trace(std::FILE* report, unsigned print_mask, std::size_t position, int character)
{
    if (print_mask & print_trace)
        std::fprintf(report, "chr %d is (0x%x)\n", int(position), unsigned(character));
}

// The "TIME" text runs to its third newline, within the buffer.
int read_fuel_gauge_text(std::FILE* input, data_buffer& buffer, std::size_t& text_length,
                         std::FILE* report)
{
    // The text starts after the magic already in buffer[0..3], so text_length counts the magic
    // too: four magic bytes and 20 text bytes give 24.
    std::size_t stored = magic_length;
    int newlines = 0;
    while (newlines < fuel_gauge_newlines && stored < fuel_gauge_text_limit) {
        int c = std::fgetc(input);
        if (c == EOF)
            break;
        buffer[stored++] = uint8_t(c);
        newlines += c == '\n';
    }
    // Fewer than three newlines makes the header damaged, whether the input ended or the buffer
    // filled.
    if (newlines < fuel_gauge_newlines) {
        std::fputs("ERROR: Unexpected end of file found\n", report);
        return header_damaged;
    }
    text_length = stored;
    return header_old_fuel_gauge;
}

}  // namespace

bool is_header_char(int character)
{
    if (character == '0')
        return true;
    // Rejects EOF (-1), NUL and non-ASCII bytes before the table scan.
    if (character <= 0 || character > 0x7F)
        return false;
    for (const magic_row& row : magic_table)
        if (std::memchr(row.magic, character, magic_length))
            return true;
    return false;
}

int get_header_type(std::FILE* input, session_head_s& session, fru_head_s& fru, data_head_s& data,
                    data_buffer& buffer, std::size_t& text_length, unsigned print_mask,
                    std::FILE* report)
{
    char magic[magic_length];
    // The skip runs before each of the four characters, so stray bytes between them are dropped
    // too: "D", 0xFF, "ATA" still reads as "DATA".
    for (std::size_t position = 0; position < magic_length; ++position) {
        int c;
        do
            c = std::fgetc(input);
        while (c != EOF && !is_header_char(c));
        if (c == EOF) {
            // EOF before any magic character is the normal end of the dump; EOF after one or more
            // characters is a truncated header.
            if (position == 0)
                return header_eof;
            std::fputs("ERROR: File is too short\n", report);
            return header_damaged;
        }
        trace(report, print_mask, position, c);
        magic[position] = char(c);
    }

    const magic_row* row = nullptr;
    for (const magic_row& candidate : magic_table)
        if (std::memcmp(candidate.magic, magic, magic_length) == 0)
            row = &candidate;
    if (!row) {
        std::fprintf(report, "ERROR: Header bytes do not match valid one, found %c,%c,%c\n",
                     magic[0], magic[1], magic[2]);
        return header_damaged;
    }

    std::span<uint8_t> record = record_bytes(row->into, session, fru, data, buffer);
    std::memcpy(record.data(), magic, magic_length);
    // A header_size of 0 marks the "TIME" row, whose length is set by its text and not by a
    // struct.
    if (row->header_size == 0)
        return read_fuel_gauge_text(input, buffer, text_length, report);

    // Header bytes after the magic are taken as they come, with no skipping; EOF inside a header
    // makes it damaged.
    for (std::size_t position = magic_length; position < row->header_size; ++position) {
        int c = std::fgetc(input);
        if (c == EOF) {
            std::fputs("ERROR: File end found\n", report);
            return header_damaged;
        }
        trace(report, print_mask, position, c);
        record[position] = uint8_t(c);
    }
    return row->result;
}

std::size_t get_data(std::FILE* input, std::span<uint8_t> buffer, std::size_t count)
{
    // The clamp keeps the read within the span; the loop repeats fread until count bytes have come
    // or fread returns nothing, at end of input or on error.
    if (count > buffer.size())
        count = buffer.size();
    std::size_t got = 0;
    while (got < count) {
        std::size_t n = std::fread(buffer.data() + got, 1, count - got, input);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

std::size_t skip_data(std::FILE* input, std::size_t count)
{
    uint8_t scratch[512];
    std::size_t skipped = 0;
    while (skipped < count) {
        // Each pass reads at most 512 bytes; a short read ends the skip, so the result is below
        // count only when the input stopped early.
        std::size_t want = count - skipped < sizeof scratch ? count - skipped : sizeof scratch;
        std::size_t n = get_data(input, scratch, want);
        skipped += n;
        if (n < want)
            break;
    }
    return skipped;
}

}  // namespace tamsk
