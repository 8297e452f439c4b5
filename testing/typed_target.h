// A target of fixture modules for the typed reads: the modules' images mapped at their load bases,
// records placed in it by type and member path (typed_layout.h), module-qualified symbols
// ("VERIDADOR!adm_data_ptr", "cmm!pool", the module's name in any case), and the whole written
// as a target image file for the console host.
//
//     testkit::TypedTarget target({{FIXTURE_DIR "/veridador.sys", kBase}}, testkit::fakeHost().memory);
//     target.global("VERIDADOR!g_scb", "SCB").set("ports[1].speed", 0x1234).set("level", 0x2A);
//     target.answerExpressions(testkit::fakeHost());
#pragma once

#include "sparse_memory.h"
#include "typed_layout.h"

#include "jtrace/image_builder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

class FakeHost;

struct FixtureModule {
    std::string image;  // <folder>/<module>.sys, its .pdb beside it
    std::uint64_t loadBase;
};

// One record in the target, written member by member. The record's bytes are mapped (zero)
// when it is placed. A value or text that does not fit its member fails the test and writes
// nothing.
class RecordBuilder {
public:
    RecordBuilder(const ModuleLayout& module, std::string type, std::uint64_t address, SparseMemory& memory);

    // A number, little-endian over the member's size; a bit field's bits only, the other bits
    // of its storage unit kept.
    RecordBuilder& set(const std::string& path, std::uint64_t value);
    // A text and its terminator, within the member.
    RecordBuilder& text(const std::string& path, std::string_view value);
    RecordBuilder& bytes(const std::string& path, const std::vector<std::uint8_t>& value);

    std::uint64_t address() const { return address_; }
    std::uint32_t size() const { return size_; }
    // The member's address and placement.
    std::uint64_t at(const std::string& path) const;
    Placement place(const std::string& path) const { return module_.place(type_, path); }

private:
    const ModuleLayout& module_;
    std::string type_;
    std::uint64_t address_;
    std::uint32_t size_;
    SparseMemory& memory_;
};

class TypedTarget {
public:
    // Maps each module's image at its load base into memory (which must outlive this target).
    TypedTarget(const std::vector<FixtureModule>& modules, SparseMemory& memory);
    ~TypedTarget();

    // The module by name, any case (a test failure when there is none).
    const ModuleLayout& module(std::string_view name) const;
    // "[module!]symbol": the module's load base + the symbol's place; a bare name is looked for in
    // every module. 0 when it does not resolve.
    std::uint64_t symbol(std::string_view text) const;

    // A record of "[module!]type" (a bare type: the first module's) at address.
    RecordBuilder record(std::string_view type, std::uint64_t address);
    // The record at the global that symbol names.
    RecordBuilder global(std::string_view symbol, std::string_view type);
    // size zero bytes at address, mapped and written with the image: a whole table of records at
    // once, cheaper than placing its empty entries one by one.
    void reserve(std::uint64_t address, std::uint64_t size);

    // From now on the host's GetExpression also resolves the modules' symbols (this target must
    // outlive its use).
    void answerExpressions(FakeHost& host) const;

    // The image file: every module in the driver list at its load base, their images and the
    // records as virtual regions, and whatever regions and drivers extra already holds.
    bool writeImage(const std::string& path, std::string* error, jtrace::ImageBuilder extra = {}) const;

private:
    const ModuleLayout* find(std::string_view name) const;
    void keep(std::uint64_t base, std::uint64_t size);

    std::vector<std::unique_ptr<ModuleLayout>> modules_;
    SparseMemory& memory_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans_;  // [begin, end) of what was placed
};

}  // namespace testkit
