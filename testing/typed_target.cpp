/*
 * Builds a fake target for typed reads out of fixture modules. The constructor loads each module's
 * layout and copies its mapped PE image into the shared SparseMemory. record and global place
 * RecordBuilders whose set, text and bytes write members at the offsets ModuleLayout reports.
 * Every placed range is kept in spans_, so that writeImage can emit the merged byte regions
 * together with the driver list. symbol resolves "[module!]name" against the layouts, and
 * answerExpressions lets the fake host use that lookup for its expressions.
 */
#include "typed_target.h"

#include "fake_host.h"

#include "jtrace/image_format.h"
#include "jtrace/pe_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>

namespace testkit {
namespace {

// Module and symbol of "[module!]name".
std::pair<std::string_view, std::string_view> splitQualified(std::string_view text)
{
    // Splits at the first '!': "cmm!pool" gives {"cmm", "pool"}. A text without '!' has an empty
    // module part, and so does "!pool", which is then treated as a bare name.
    std::size_t bang = text.find('!');
    if (bang == std::string_view::npos) return {{}, text};
    return {text.substr(0, bang), text.substr(bang + 1)};
}

}  // namespace

RecordBuilder::RecordBuilder(const ModuleLayout& module, std::string type, std::uint64_t address,
                             SparseMemory& memory)
    : module_(module), type_(std::move(type)), address_(address), size_(module.typeSize(type_)), memory_(memory)
{
    // The whole record is mapped (zeroed) up front, so members that are never set read as zero and
    // set can read a bit field's unit back. An unknown type has size 0.
    memory_.map(address_, size_);
}

// For an unknown path, place has already failed the test and its offset is 0, so this returns the
// record's own address.
std::uint64_t RecordBuilder::at(const std::string& path) const { return address_ + place(path).offset; }

RecordBuilder& RecordBuilder::set(const std::string& path, std::uint64_t value)
{
    Placement p = place(path);
    // place has already reported the failure, so nothing more is added here.
    if (!p.found) return *this;
    // Members over 8 bytes, such as arrays or nested records, have to go through text or bytes.
    if (p.size == 0 || p.size > sizeof value) {
        ADD_FAILURE() << type_ << "." << path << " is no number (" << p.size << " bytes)";
        return *this;
    }
    // The capacity in bits is the field width, or the whole member. For example, a 2-byte member
    // takes at most 0xFFFF, so 0x10000 is refused. Members of 64 bits skip the check because
    // shifting by 64 is undefined.
    std::uint64_t bits = p.bitWidth ? p.bitWidth : 8 * p.size;
    if (bits < 64 && value >> bits) {
        ADD_FAILURE() << "0x" << std::hex << value << " does not fit " << type_ << "." << path;
        return *this;
    }
    std::uint64_t unit = value;
    if (p.bitWidth) {
        // For example, width 3 at position 4 gives the mask 0x70. The current unit is read back so
        // the neighbouring bit fields survive; unit is zeroed first in case the read supplies
        // nothing.
        std::uint64_t mask = ((std::uint64_t(1) << p.bitWidth) - 1) << p.bitPosition;
        unit = 0;
        memory_.read(address_ + p.offset, &unit, p.size);
        unit = (unit & ~mask) | (value << p.bitPosition);
    }
    memory_.put(address_ + p.offset, &unit, p.size);  // little-endian host
    return *this;
}

RecordBuilder& RecordBuilder::text(const std::string& path, std::string_view value)
{
    Placement p = place(path);
    if (!p.found) return *this;
    // The terminator needs a byte: an 8-byte member holds at most 7 characters.
    if (value.size() >= p.size) {
        ADD_FAILURE() << "\"" << value << "\" and its terminator do not fit " << type_ << "." << path;
        return *this;
    }
    memory_.putText(address_ + p.offset, value);
    return *this;
}

RecordBuilder& RecordBuilder::bytes(const std::string& path, const std::vector<std::uint8_t>& value)
{
    Placement p = place(path);
    if (!p.found) return *this;
    // A shorter value leaves the member's remaining bytes as they were.
    if (value.size() > p.size) {
        ADD_FAILURE() << value.size() << " bytes do not fit " << type_ << "." << path;
        return *this;
    }
    memory_.put(address_ + p.offset, value.data(), value.size());
    return *this;
}

TypedTarget::TypedTarget(const std::vector<FixtureModule>& modules, SparseMemory& memory) : memory_(memory)
{
    for (const FixtureModule& m : modules) {
        // The layout is added even when mapping fails, so module and symbol lookups still work;
        // only a mapped image gets a span.
        modules_.push_back(std::make_unique<ModuleLayout>(m.image, m.loadBase));
        jtrace::PeModule pe;
        std::string error;
        if (!jtrace::mapPeModule(m.image, m.loadBase, &pe, &error)) {
            ADD_FAILURE() << m.image << ": " << error;
            continue;
        }
        memory_.put(m.loadBase, pe.memory.data(), pe.memory.size());
        keep(m.loadBase, pe.memory.size());
    }
}

TypedTarget::~TypedTarget() = default;

const ModuleLayout* TypedTarget::find(std::string_view name) const
{
    // Case-insensitive and exact in length, so "cmm" does not match "CMMX".
    for (const auto& m : modules_)
        if (m->name().size() == name.size() && strncasecmp(m->name().data(), name.data(), name.size()) == 0)
            return m.get();
    return nullptr;
}

const ModuleLayout& TypedTarget::module(std::string_view name) const
{
    const ModuleLayout* m = find(name);
    if (!m) {
        ADD_FAILURE() << "no module " << name;
        // After the failure, the first module is returned so the caller can go on.
        return *modules_.front();
    }
    return *m;
}

std::uint64_t TypedTarget::symbol(std::string_view text) const
{
    auto [moduleName, name] = splitQualified(text);
    if (name.empty()) return 0;
    for (const auto& m : modules_) {
        // A module part that names no module makes find return null, so every module is skipped
        // and the result is 0. A bare name goes to the first module, in constructor order, that
        // has the symbol.
        if (!moduleName.empty() && m.get() != find(moduleName)) continue;
        if (std::uint64_t address = m->findSymbol(std::string(name))) return address;
    }
    return 0;
}

void TypedTarget::keep(std::uint64_t base, std::uint64_t size)
{
    if (size) spans_.emplace_back(base, base + size);
}

RecordBuilder TypedTarget::record(std::string_view type, std::uint64_t address)
{
    auto [moduleName, bare] = splitQualified(type);
    // A bare type is looked up in the first module given to the constructor.
    const ModuleLayout& m = moduleName.empty() ? *modules_.front() : module(moduleName);
    RecordBuilder r(m, std::string(bare), address, memory_);
    // A zero-sized record adds no span; keep ignores empty sizes.
    keep(address, r.size());
    return r;
}

void TypedTarget::reserve(std::uint64_t address, std::uint64_t size)
{
    memory_.map(address, size);
    keep(address, size);
}

RecordBuilder TypedTarget::global(std::string_view symbolText, std::string_view type)
{
    std::uint64_t address = symbol(symbolText);
    // The record is still built, at address 0, so the chained calls that follow do not crash.
    if (!address) ADD_FAILURE() << symbolText << " does not resolve";
    auto [moduleName, bare] = splitQualified(symbolText);
    (void)bare;
    // The type takes the symbol's module unless it already names one: "VERIDADOR!g_scb" with "SCB"
    // gives "VERIDADOR!SCB".
    std::string qualified = moduleName.empty() || type.find('!') != std::string_view::npos
                                ? std::string(type)
                                : std::string(moduleName) + "!" + std::string(type);
    return record(qualified, address);
}

void TypedTarget::answerExpressions(FakeHost& host) const
{
    // this is captured, so the target must outlive every expression the host evaluates.
    host.moreExpressions = [this](const std::string& expression) { return symbol(expression); };
}

bool TypedTarget::writeImage(const std::string& path, std::string* error, jtrace::ImageBuilder extra) const
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans = spans_;
    // Sorting by start lets one pass join spans that overlap or touch. For example,
    // [0x1000,0x2000) and [0x2000,0x2800) become [0x1000,0x2800), and [0x1100,0x1200) falls inside
    // [0x1000,0x1800).
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
    for (const auto& s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    for (const auto& [begin, end] : merged)
        extra.addBytes(jtrace::kSpaceVirtual, begin, memory_.bytes(begin, end - begin));
    // Drivers are listed in constructor order, including modules whose image failed to map.
    for (const auto& m : modules_) extra.addDriver(m->image(), m->loadBase());
    return extra.write(path, error);
}

}  // namespace testkit
