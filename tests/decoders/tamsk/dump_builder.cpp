/*
 * Builds the byte images of dump records, SCSI log pages and ATA SMART data that the decoder tests
 * feed in, and runs the decoder on them. Each builder returns a new byte vector and joins its
 * pieces with cat, so records can nest and chain: a log page goes inside a data record, and
 * records placed one after another form a dump. decode writes a dump to a temporary file and
 * captures the in-process decoder's report in a memory stream. run_program instead writes the dump
 * to a named file, runs the whole program with the given arguments and captures its output.
 */
#include "dump_builder.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "run.h"

namespace tamsk_test {

bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

bytes text_bytes(const std::string& text)
{
    return bytes(text.begin(), text.end());
}

bytes big_endian(uint64_t value, int width)
{
    bytes out(width);
    // Fills from the last byte backward, shifting one byte per step, so bits above width bytes are
    // dropped: big_endian(0x1234, 3) gives 00 12 34.
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        out[i] = uint8_t(value);
    return out;
}

bytes little_endian(uint64_t value, int width)
{
    bytes out(width);
    for (int i = 0; i < width; ++i, value >>= 8)
        out[i] = uint8_t(value);
    return out;
}

namespace {

// Six-byte header: at most four magic characters, then the length in big-endian order.
bytes head(const std::string& magic, uint16_t length)
{
    return cat({text_bytes(magic.substr(0, 4)), big_endian(length, 2)});
}

// One byte per value: the years since 2000 and a one-based month.
bytes stamp_2000(stamp t)
{
    return {uint8_t(t.year - 2000), uint8_t(t.month), uint8_t(t.day),
            uint8_t(t.hour), uint8_t(t.minute), uint8_t(t.second)};
}

// Years since 1900 and a zero-based month, as in C's struct tm, so 2019-05 becomes 119 and 4.
bytes stamp_1900(stamp t)
{
    return {uint8_t(t.year - 1900), uint8_t(t.month - 1), uint8_t(t.day),
            uint8_t(t.hour), uint8_t(t.minute), uint8_t(t.second)};
}

// Zero-pads shorter text and cuts longer text at size, so a full-length field carries no
// terminating zero.
bytes field(const std::string& text, std::size_t size)
{
    bytes out(size, 0);
    std::copy_n(text.begin(), std::min(text.size(), size), out.begin());
    return out;
}

// A memory stream's buffer and size are only settled once it is flushed or closed, so fclose must
// come before they are read; the buffer is freed here.
std::string stream_text(std::FILE* f, char*& buffer, std::size_t& size)
{
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

}  // namespace

bytes session_record(const std::string& magic, std::array<uint8_t, 5> numbers, stamp when)
{
    // The length 17 counts the whole record: 6 header bytes, 5 numbers and 6 stamp bytes.
    return cat({head(magic, 17), bytes(numbers.begin(), numbers.end()), stamp_2000(when)});
}

bytes drive_record(const drive_fields& d)
{
    // The length 63 is 6 + 4 + 3 + 21 + 13 + 10 + 6, the header and every field.
    return cat({head("FRU1", 63), big_endian(d.number, 4), bytes(d.location.begin(), d.location.end()),
                field(d.first_text, 21), field(d.part_number, 13), field(d.last_text, 10),
                stamp_2000(d.when)});
}

bytes data_record(uint8_t variant, const bytes& data)
{
    // 7 is the six-byte header plus the variant byte, so a 12-byte page gives 19.
    return data_record(variant, data, uint16_t(7 + data.size()));
}

bytes data_record(uint8_t variant, const bytes& data, uint16_t length)
{
    return cat({head("DATA", length), bytes{variant}, data});
}

bytes brisca_record(stamp when, const std::string& text)
{
    // Unlike the data record, the default length counts only the text, not the header or the
    // stamp.
    return brisca_record(when, text, uint16_t(text.size()));
}

bytes brisca_record(stamp when, const std::string& text, uint16_t length)
{
    return cat({head("BROP", length), stamp_1900(when), text_bytes(text)});
}

bytes time_record(const std::string& text)
{
    // This record has no length field, only the magic and the text.
    return text_bytes("TIME" + text);
}

// Each parameter is a two-byte code, the control byte, a one-byte length and the value; the page
// header is the page code, a zero subpage and the body length, so one 4-byte counter gives length
// 8.
bytes log_page(uint8_t page, const std::vector<log_parameter>& parameters)
{
    bytes body;
    for (const log_parameter& p : parameters)
        body = cat({body, big_endian(p.code, 2), bytes{p.control, uint8_t(p.value.size())}, p.value});
    return cat({bytes{page, 0x00}, big_endian(body.size(), 2), body});
}

bytes smart_data(uint16_t revision, const std::vector<smart_attribute>& attributes,
                 const smart_status& s)
{
    // Bytes not written below stay zero.
    bytes out(512, 0);
    auto put = [&](std::size_t at, const bytes& b) { std::copy(b.begin(), b.end(), out.begin() + at); };
    put(0, little_endian(revision, 2));
    // At most 30 attributes are stored, 12 bytes each from offset 2, so the table ends at 362,
    // where the status block starts.
    for (std::size_t i = 0; i < attributes.size() && i < 30; ++i) {
        const smart_attribute& a = attributes[i];
        // id, flags, current, worst, the 48-bit raw value and a zero byte make the 12 bytes.
        put(2 + 12 * i, cat({bytes{a.id}, little_endian(a.flags, 2), bytes{a.current, a.worst},
                             little_endian(a.raw, 6), bytes{0}}));
    }
    put(362, cat({bytes{s.offline_status, s.self_test_status}, little_endian(s.offline_seconds, 2),
                  bytes{s.vendor_byte, s.offline_capability}, little_endian(s.smart_capability, 2),
                  bytes{s.error_logging, s.self_test_checkpoint, s.short_minutes, s.extended_minutes}}));
    // The last byte makes all 512 bytes sum to zero mod 256: if the first 511 sum to 0x05, it is
    // 0xFB.
    uint8_t sum = 0;
    for (std::size_t i = 0; i < 511; ++i)
        sum = uint8_t(sum + out[i]);
    out[511] = uint8_t(-sum);
    return out;
}

bytes smart_page(const bytes& smart)
{
    // A 512-byte block gives the length bytes 02 00.
    return cat({bytes{0x30, 0x00}, big_endian(smart.size(), 2), smart});
}

decoded decode(const bytes& dump, unsigned print_mask)
{
    std::FILE* input = std::tmpfile();
    if (!dump.empty())
        std::fwrite(dump.data(), 1, dump.size(), input);
    // Rewinding lets the decoder read from the first byte just written.
    std::rewind(input);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* report = open_memstream(&buffer, &size);
    int status = tamsk::decode_dump(input, report, print_mask);
    std::fclose(input);
    return {status, stream_text(report, buffer, size)};
}

std::string temp_path(const std::string& name)
{
    // The process id and a per-process counter keep the paths apart across test processes and
    // repeated calls.
    static int serial = 0;
    return testing::TempDir() + "tamsk-" + std::to_string(getpid()) + "-" + std::to_string(++serial) +
           "-" + name;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

program_run run_program(const bytes& dump, std::vector<std::string> args)
{
    std::string path = temp_path("dump.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(dump.data()),
                                                std::streamsize(dump.size()));
    // Each argument that is exactly {dump} becomes the path; the others pass through unchanged.
    for (std::string& arg : args)
        if (arg == "{dump}")
            arg = path;
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    int status = tamsk::run(args, out);
    // The file is removed before the output is returned, so it does not outlive the call.
    std::remove(path.c_str());
    return {status, stream_text(out, buffer, size)};
}

}  // namespace tamsk_test
