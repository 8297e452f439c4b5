/*
 * Reads a fixture module's symbol file through the symbols layer to answer layout questions: type
 * sizes, member offsets along a dotted path, and symbol addresses rebased to a chosen load base.
 * Each ModuleLayout takes its own handler number, initializes it on the image's folder and loads
 * the image; the destructor unloads the image and cleans the handler up. Impl turns names into
 * type ids, trying scoped forms and tag aliases and peeling typedefs, then walks members, base
 * classes and array indices to fill a Placement. Failed lookups add a test failure and answer 0 or
 * an empty Placement.
 */
#include "typed_layout.h"

#include "symbols/symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <vector>

namespace testkit {
namespace {

// Symbol handlers of the kit, numbered far above the console host's 256 cache slots that share
// the symbol layer in the same test program.
constexpr std::uint32_t kFirstHandler = 0x7E000000;
// Atomic, so concurrent layouts still get distinct numbers; each layout takes the next one and
// none is handed back.
std::atomic<std::uint32_t> nextHandler{kFirstHandler};

// Typedef chains of a damaged or odd file end here.
constexpr int kMaxTypedefs = 16;

std::string moduleName(const std::string& image)
{
    // With no slash, npos + 1 wraps to 0 and the whole string is kept. For example,
    // "dir/veridador.sys" gives "VERIDADOR".
    std::string file = image.substr(image.find_last_of('/') + 1);
    std::string name = file.substr(0, file.find('.'));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

// The other names a record goes by: "X", "_X" and "X_TAG".
std::vector<std::string> tagAliases(const std::string& name)
{
    std::string base = name;
    // One leading underscore or trailing "_TAG" is stripped to get the base, and the name itself
    // is dropped from the result. For example, "_PORT_INFO" gives "PORT_INFO" and "PORT_INFO_TAG".
    if (base.size() > 1 && base.front() == '_') base.erase(0, 1);
    else if (base.size() > 4 && base.compare(base.size() - 4, 4, "_TAG") == 0) base.resize(base.size() - 4);
    std::vector<std::string> all{base, "_" + base, base + "_TAG"};
    all.erase(std::remove(all.begin(), all.end(), name), all.end());
    return all;
}

// One step of a path: a member name and its indices ("grid[1][3]").
struct Step {
    std::string member;
    std::vector<std::uint64_t> indices;
};

bool parsePath(const std::string& path, std::vector<Step>* steps)
{
    std::size_t at = 0;
    // The path splits at dots, and each part needs a non-empty member name followed only by
    // bracketed indices of one to nine digits. For example, "grid[1][3].x" gives grid with 1 and
    // 3, then x; an empty path, "a..b" and a trailing dot all fail.
    while (at <= path.size()) {
        std::size_t end = path.find('.', at);
        std::string part = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        Step step;
        std::size_t bracket = part.find('[');
        step.member = part.substr(0, bracket);
        if (step.member.empty()) return false;
        while (bracket != std::string::npos) {
            std::size_t close = part.find(']', bracket);
            if (close == std::string::npos || close == bracket + 1) return false;
            std::string digits = part.substr(bracket + 1, close - bracket - 1);
            if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }) ||
                digits.size() > 9)
                return false;
            step.indices.push_back(std::stoull(digits));
            // After a closing bracket, anything left in the part must open another index, so
            // "a[1]b" fails.
            bracket = close + 1 < part.size() ? close + 1 : std::string::npos;
            if (bracket != std::string::npos && part[bracket] != '[') return false;
        }
        steps->push_back(step);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return !steps->empty();
}

}  // namespace

struct ModuleLayout::Impl {
    std::uint32_t handler = 0;
    std::uint64_t imageBase = 0;

    // The type that a typedef stands for.
    bool underlying(std::uint32_t id, std::uint32_t* out) const
    {
        // Follows up to kMaxTypedefs typedef links; a longer chain or a failed lookup answers
        // false instead of looping.
        for (int i = 0; i <= kMaxTypedefs; ++i) {
            std::uint32_t tag = 0;
            if (!symbols::typeTag(handler, imageBase, id, &tag)) return false;
            if (tag != symbols::SymTagTypedef) {
                *out = id;
                return true;
            }
            if (!symbols::typeTypeId(handler, imageBase, id, &id)) return false;
        }
        return false;
    }

    bool typeId(const std::string& name, std::uint32_t* id) const
    {
        std::vector<std::string> names{name};
        // A dotted name is tried as a "::" scope and then by its last part alone. For example,
        // "Outer.Inner" gives "Outer::Inner" then "Inner"; stepping d by 2 skips the "::" just
        // inserted.
        if (std::size_t dot = name.rfind('.'); dot != std::string::npos) {
            std::string scoped = name;
            for (std::size_t d = scoped.find('.'); d != std::string::npos; d = scoped.find('.', d + 2))
                scoped.replace(d, 1, "::");
            names = {scoped, name.substr(dot + 1)};
        }
        // The loop runs over a copy because aliases are appended to names. Exact forms come before
        // their aliases, and the first name found wins.
        for (const std::string& n : std::vector<std::string>(names))
            for (const std::string& alias : tagAliases(n)) names.push_back(alias);
        symbols::TypeFound found;
        for (const std::string& n : names)
            if (symbols::typeFromName(handler, imageBase, n.c_str(), &found)) return underlying(found.id, id);
        return false;
    }

    // The record whose members a path names: a pointer type (or a typedef of one) stands for
    // the record it points to, one pointer deep.
    bool pathRecord(std::uint32_t id, std::uint32_t* out) const
    {
        std::uint32_t tag = 0;
        if (!symbols::typeTag(handler, imageBase, id, &tag)) return false;
        // typeId has already peeled typedefs, so a typedef of a pointer arrives here as the
        // pointer. Only one pointer level is followed.
        if (tag == symbols::SymTagPointerType && !symbols::typeTypeId(handler, imageBase, id, &id)) return false;
        return underlying(id, out);
    }

    // The member of a record (or of one of its base classes) and its offset.
    bool member(std::uint32_t record, const std::string& wanted, std::uint64_t* offset, std::uint32_t* id,
                int depth) const
    {
        std::vector<std::uint32_t> children;
        // depth counts base-class nesting and reuses kMaxTypedefs as its limit.
        if (depth > kMaxTypedefs || !symbols::typeChildren(handler, imageBase, record, &children)) return false;
        for (std::uint32_t child : children) {
            std::uint32_t tag = 0;
            std::uint32_t at = 0;
            std::string name;
            if (!symbols::typeTag(handler, imageBase, child, &tag)) continue;
            // A base class is searched recursively and its own offset is added to the member's;
            // the first match in children order wins.
            if (tag == symbols::SymTagBaseClass) {
                if (member(child, wanted, offset, id, depth + 1) &&
                    symbols::typeOffset(handler, imageBase, child, &at)) {
                    *offset += at;
                    return true;
                }
                continue;
            }
            if (tag != symbols::SymTagData || !symbols::typeName(handler, imageBase, child, &name) || name != wanted)
                continue;
            // A matching member whose offset cannot be read ends the search with false instead of
            // trying later children.
            if (!symbols::typeOffset(handler, imageBase, child, &at)) return false;
            *offset = at;
            *id = child;
            return true;
        }
        return false;
    }

    bool place(std::uint32_t type, const std::vector<Step>& steps, Placement* p) const
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            std::uint64_t at = 0;
            std::uint32_t memberId = 0;
            if (!member(type, step.member, &at, &memberId, 0)) return false;
            // Offsets accumulate across steps. For example, grid at 0x10 of type int[2][4] with
            // path grid[1][3] adds 16 for index 1 (element 16 bytes) and 12 for index 3 (element
            // 4), giving 0x2C.
            p->offset += at;
            std::uint32_t position = 0;
            // A member with a bit position is a bit field; its position and width go into the
            // Placement, while offset stays that of the member.
            if (symbols::typeBitPosition(handler, imageBase, memberId, &position)) {
                std::uint64_t width = 0;
                // A bit field ends the path and has no elements.
                if (i + 1 != steps.size() || !step.indices.empty() ||
                    !symbols::typeLength(handler, imageBase, memberId, &width))
                    return false;
                p->bitPosition = position;
                p->bitWidth = static_cast<std::uint32_t>(width);
            }
            // The member's type, with typedefs peeled, becomes the record for the next step or the
            // array that the indices below walk into.
            if (!symbols::typeTypeId(handler, imageBase, memberId, &type) || !underlying(type, &type)) return false;
            for (std::uint64_t index : step.indices) {
                std::uint32_t tag = 0;
                std::uint64_t length = 0, elementLength = 0;
                // Each index needs an array type. The element count is length / elementLength, and
                // a zero element length fails rather than dividing by zero.
                if (!symbols::typeTag(handler, imageBase, type, &tag) || tag != symbols::SymTagArrayType ||
                    !symbols::typeLength(handler, imageBase, type, &length) ||
                    !symbols::typeTypeId(handler, imageBase, type, &type) || !underlying(type, &type) ||
                    !symbols::typeLength(handler, imageBase, type, &elementLength) || elementLength == 0 ||
                    index >= length / elementLength)
                    return false;
                p->offset += index * elementLength;
            }
        }
        // size is that of the last type reached: the element for an indexed step, or the declared
        // type for a bit field, whose width is kept in bitWidth.
        std::uint64_t size = 0;
        if (!symbols::typeLength(handler, imageBase, type, &size) || size > UINT32_MAX) return false;
        p->size = static_cast<std::uint32_t>(size);
        return true;
    }
};

ModuleLayout::ModuleLayout(const std::string& image, std::uint64_t loadBase)
    : image_(image), name_(moduleName(image)), loadBase_(loadBase), impl_(std::make_unique<Impl>())
{
    // A fresh handler per layout keeps this module apart from other layouts and from the console
    // host's cache slots in the same symbol layer.
    impl_->handler = nextHandler++;
    // The folder keeps its trailing slash; an image path with no slash gives an empty folder.
    std::string folder = image.substr(0, image.find_last_of('/') + 1);
    if (!symbols::initialize(impl_->handler, folder.c_str())) {
        ADD_FAILURE() << "no symbol handler for " << image;
        return;
    }
    symbols::setOptions(symbols::SYMOPT_LOAD_ANYTHING);
    impl_->imageBase = symbols::loadModule(impl_->handler, image.c_str());
    // A failed load leaves imageBase 0, which loaded() and findSymbol treat as not loaded; the
    // destructor then skips unloading but still cleans up the handler.
    if (!impl_->imageBase) ADD_FAILURE() << "cannot load " << image << " with its symbol file";
}

ModuleLayout::~ModuleLayout()
{
    if (impl_->imageBase) symbols::unloadModule(impl_->handler, impl_->imageBase);
    symbols::cleanup(impl_->handler);
}

bool ModuleLayout::loaded() const { return impl_->imageBase != 0; }

std::uint32_t ModuleLayout::typeSize(const std::string& type) const
{
    std::uint32_t id = 0;
    std::uint64_t length = 0;
    if (!impl_->typeId(type, &id) || !symbols::typeLength(impl_->handler, impl_->imageBase, id, &length)) {
        ADD_FAILURE() << name_ << " has no type " << type;
        return 0;
    }
    return static_cast<std::uint32_t>(length);
}

Placement ModuleLayout::place(const std::string& type, const std::string& path) const
{
    Placement p;
    std::uint32_t id = 0;
    std::vector<Step> steps;
    if (!impl_->typeId(type, &id)) {
        ADD_FAILURE() << name_ << " has no type " << type;
        return {};
    }
    // An unknown type and a bad path or member are reported separately; both answer the default
    // Placement with found not set.
    if (!parsePath(path, &steps) || !impl_->pathRecord(id, &id) || !impl_->place(id, steps, &p)) {
        ADD_FAILURE() << name_ << "!" << type << " has no member " << path;
        return {};
    }
    p.found = true;
    return p;
}

std::uint64_t ModuleLayout::findSymbol(const std::string& name) const
{
    std::uint64_t address = 0;
    if (!loaded() || !symbols::symbolFromName(impl_->handler, name.c_str(), &address)) return 0;
    // The layer gives addresses where it loaded the image, and unsigned arithmetic rebases them
    // either way. For example, imageBase 0x10000000, loadBase 0xF7A00000 and symbol 0x10003000
    // give 0xF7A03000.
    return loadBase_ - impl_->imageBase + address;
}

std::uint64_t ModuleLayout::symbol(const std::string& name) const
{
    std::uint64_t address = findSymbol(name);
    // Same as findSymbol, plus a test failure when the answer is 0.
    if (!address) ADD_FAILURE() << name_ << " has no symbol " << name;
    return address;
}

}  // namespace testkit
