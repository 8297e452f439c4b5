// A target for in-process tests of the console's commands: symbols, memory and type records
// served through the fake back device, and every write recorded.
#pragma once

#include "../host/fake_back.h"
#include "../host/support.h"
#include "target/type_records.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cmdtest {

struct Write {
    std::uint64_t address;
    std::vector<std::uint8_t> bytes;
};

class FakeTarget {
public:
    FakeTarget();  // the back device of the role in force until destroyed; the table filled

    // Bytes at address (virtual space); reads touching anything else fail.
    void map(std::uint64_t address, std::vector<std::uint8_t> bytes);
    std::map<std::string, std::uint64_t> symbols;
    // dt: the name's handle (kind 0) and the records by type id (kind 1).
    std::map<std::string, std::uint32_t> typeNames;
    std::map<std::uint32_t, trelvo::JtTypeRecord> types;

    std::vector<Write> writes;
    bool writeFails = false;
    int typeRequests = 0;

    hosttest::FakeBack back;

private:
    std::uint32_t serve(const hosttest::Request& r, std::uint8_t* reply);
    std::map<std::uint64_t, std::vector<std::uint8_t>> memory_;
};

// The fixture image behind the trace device, as the back device of the local role: for the
// tests that need the real symbol files and memory. Opened as writable says; ready when the
// device opened and the driver list was read.
class ImageTarget {
public:
    explicit ImageTarget(bool writable);
    ~ImageTarget();
    ImageTarget(const ImageTarget&) = delete;
    ImageTarget& operator=(const ImageTarget&) = delete;
    // A symbol's value, 0 when it does not resolve.
    std::uint64_t symbol(const char* name);

    hosttest::TempDir dir;
    std::string image;
    trelvo::DevIntf back{};
    bool ready = false;
};

// Type records for the tables of the tests.
trelvo::JtTypeRecord baseType(std::uint32_t code, std::uint64_t length);
trelvo::JtTypeRecord pointerTo(std::uint32_t pointee, std::uint64_t length);
trelvo::JtTypeRecord member(const char* name, std::uint32_t typeId, std::uint32_t offset,
                            std::uint32_t bitPosition = trelvo::kAllOnes);
trelvo::JtTypeRecord dataSymbol(const char* name, std::uint32_t typeId, std::uint32_t kind, std::uint64_t address,
                                std::int32_t value = 0);
trelvo::JtTypeRecord structure(const char* name, std::uint64_t length, const std::vector<std::uint32_t>& members,
                               std::uint32_t count);

// Runs a console line as typed; what it printed.
std::string typeLine(const std::string& line);

}  // namespace cmdtest

namespace cmdtest {

// Back to the settings at start: no log, writes disabled, options off, no range, no role.
void resetCommandState();

}  // namespace cmdtest
