// Record layouts of a fixture module, read from its symbol file: where a member lies by type
// name and dotted path, and where a global lies once the module is loaded at a base.
//
//     testkit::ModuleLayout veridador(FIXTURE_DIR "/x64/veridador.sys", 0xFFFFF80001000000);
//     testkit::Placement p = veridador.place("SCB", "ports[2].speed");
//
// Paths name members through nested records and unions ("dead_info.retry_limit", "u.word"),
// elements of arrays ("ports[2]", "grid[1][3]") and bit fields ("level": the storage unit, with
// the bit position and width). Members of an anonymous union are named as members of the
// record that holds it, as the symbol file lists them.
//
// Type names are found as the symbol file has them, a typedef or a struct tag, or else under
// another of the names a record goes by: "X", "_X" and "X_TAG" stand for each other. A name
// "A.B" is the record B declared inside A: "A::B" in the symbol file, or "B" where the source
// was C, whose nested tags are global. A pointer type ("PX", a typedef of "struct _X *") places
// the members of the record it points to.
//
// A name or path that the symbol file does not have fails the running test (ADD_FAILURE) and
// gives an empty placement.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace testkit {

struct Placement {
    bool found = false;
    std::uint64_t offset = 0;      // from the record's start
    std::uint32_t size = 0;        // bytes; a bit field's storage unit
    std::uint32_t bitPosition = 0; // bit fields only
    std::uint32_t bitWidth = 0;    // 0: no bit field
};

class ModuleLayout {
public:
    // Loads image (a .sys with its .pdb beside it) for loadBase. The module's name is the file
    // name up to its first ".", upper case.
    ModuleLayout(const std::string& image, std::uint64_t loadBase);
    ~ModuleLayout();
    ModuleLayout(const ModuleLayout&) = delete;
    ModuleLayout& operator=(const ModuleLayout&) = delete;

    const std::string& name() const { return name_; }
    const std::string& image() const { return image_; }
    std::uint64_t loadBase() const { return loadBase_; }
    bool loaded() const;

    // The type's size in bytes; 0 (and a test failure) when the symbol file has no such type.
    std::uint32_t typeSize(const std::string& type) const;
    // The member at path inside type.
    Placement place(const std::string& type, const std::string& path) const;
    // The global's address in the target (load base + its place in the image); 0 and a test
    // failure when the module has no such symbol.
    std::uint64_t symbol(const std::string& name) const;
    // The same without failing the test.
    std::uint64_t findSymbol(const std::string& name) const;

private:
    struct Impl;
    std::string image_;
    std::string name_;
    std::uint64_t loadBase_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testkit
