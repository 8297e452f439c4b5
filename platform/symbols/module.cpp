/*
 * Loads the PDB that belongs to a PE image and answers type and symbol queries through one numeric
 * id space. Ids below kSimpleLimit are simple types, ids from there up to kNodeBase are the PDB's
 * type records, and ids from kNodeBase below kDataBase are nodes built here for members,
 * enumerators, typedefs and pointers. Ids from kDataBase upward are global variables. Queries by
 * id such as tag, length and children first pass the id through resolve, which follows modifiers
 * and forward references and rejects unknown ids. Type records, data symbols and member lists are
 * read lazily and cached, so repeated queries give the same ids.
 */
#include "symbols/module.h"

#include "symbols/base_types.h"
#include "symbols/file_search.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace symbols {
namespace {

// Structures, classes, interfaces and unions count as user-defined types. Tags add enumerations,
// and buildIndexes indexes both by name.
bool isUdt(Leaf l) { return l == Leaf::Structure || l == Leaf::Class || l == Leaf::Interface || l == Leaf::Union; }
bool isTag(Leaf l) { return isUdt(l) || l == Leaf::Enum; }

bool isFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Where the PDB of an image may lie, in the order they are tried.
std::vector<std::string> pdbCandidates(const std::string& imagePath, const PeInfo& pe, const std::string& searchPath)
{
    // The recorded PDB path, taken as written, is tried before any folder search.
    std::vector<std::string> names, found;
    if (pe.hasPdbInfo && !pe.pdbPath.empty()) {
        found.push_back(pe.pdbPath);
        names.push_back(baseName(pe.pdbPath));
    }
    std::string image = baseName(imagePath);
    // The image's own name with its last extension swapped: "drv.sys" gives "drv.pdb", and a name
    // with no "." simply gets ".pdb" appended.
    names.push_back(image.substr(0, image.rfind('.')) + ".pdb");
    std::vector<std::string> folders{folderOf(imagePath)};
    for (const std::string& f : splitSearchPath(searchPath)) folders.push_back(f);
    // Folders form the outer loop, beginning with the image's own folder, so every name is tried
    // in one folder before the next. The same path may appear more than once.
    for (const std::string& folder : folders)
        for (const std::string& name : names) {
            std::string p = findInFolder(folder, name);
            if (!p.empty()) found.push_back(p);
        }
    return found;
}

}  // namespace

std::unique_ptr<Module> Module::load(const std::string& imagePath, const std::string& searchPath, std::uint32_t options,
                                     int* error)
{
    std::unique_ptr<Module> m(new Module);
    m->imagePath_ = imagePath;
    if (!readPeInfo(imagePath, &m->pe_, error)) return nullptr;
    // ENOENT is reported when no candidate exists; otherwise the error of the last rejected
    // candidate is reported.
    int last = ENOENT;
    for (const std::string& candidate : pdbCandidates(imagePath, m->pe_, searchPath)) {
        if (!isFile(candidate)) continue;
        int e = 0;
        auto pdb = PdbFile::open(candidate, &e);
        if (!pdb) {
            last = e;
            continue;
        }
        // The image's GUID and age must equal the PDB's unless SYMOPT_LOAD_ANYTHING is given. An
        // image without PDB info takes the first PDB that opens.
        if (m->pe_.hasPdbInfo && !(options & SYMOPT_LOAD_ANYTHING)) {
            std::uint8_t guid[16];
            std::uint32_t age = 0;
            pdb->identity(guid, &age);
            if (std::memcmp(guid, m->pe_.guid, sizeof guid) != 0 || age != m->pe_.age) {
                last = ENOEXEC;  // a PDB of another build of the image
                continue;
            }
        }
        m->pdb_ = std::move(pdb);
        break;
    }
    if (!m->pdb_) {
        *error = last;
        return nullptr;
    }
    // Record indices must stay below kNodeBase, or they would collide with the ids given to built
    // nodes.
    if (m->pdb_->typeEnd() > kNodeBase) {
        *error = ENOEXEC;
        return nullptr;
    }
    m->buildIndexes();
    return m;
}

void Module::buildIndexes()
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pointers;  // referent, pointer
    // A forward reference only claims a name that has no entry yet. The first full definition
    // replaces a forward-reference entry and is then kept over any later definition of the same
    // name.
    pdb_->forEachType([&](std::uint32_t index, const TypeRecord& r) {
        if (isTag(r.leaf) && !r.name.empty()) {
            if (r.forwardRef) {
                typeNames_.try_emplace(r.name, NameEntry{index, false});
            } else {
                auto [it, added] = typeNames_.try_emplace(r.name, NameEntry{index, true});
                if (!added && !it->second.full) it->second = {index, true};
                if (!r.uniqueName.empty()) uniqueNames_.try_emplace(r.uniqueName, index);
            }
        } else if (r.leaf == Leaf::Pointer && r.plainPointer && r.size == pe_.pointerSize) {
            // Only plain pointers of the image's pointer size are kept, so pointerTo can reuse a
            // file record of the right width.
            pointers.emplace_back(r.type, index);
        }
    });
    // Pointers are matched in a second pass because resolve needs the complete name index to map a
    // forward-referenced referent to its definition.
    for (const auto& [referent, pointer] : pointers) {
        // A pointer to a const or volatile type does not stand for the plain pointer.
        const TypeRecord* r = referent >= kSimpleLimit ? record(referent) : nullptr;
        if (r && r->leaf == Leaf::Modifier) continue;
        // The first pointer found for a resolved target wins.
        if (std::uint32_t target = resolve(referent)) pointers_.try_emplace(target, pointer);
    }
    pdb_->forEachPublic([&](const std::string& name, std::uint16_t segment, std::uint32_t offset) {
        // Among public symbols with one name, the first one listed is kept.
        publics_.try_emplace(name, segment, offset);
    });
}

const TypeRecord* Module::record(std::uint32_t index)
{
    // Records are read from the file on first use and cached by index.
    auto it = records_.find(index);
    if (it != records_.end()) return &it->second;
    TypeRecord r;
    if (!pdb_->type(index, &r)) return nullptr;
    return &records_.emplace(index, std::move(r)).first->second;
}

const Module::Node* Module::node(std::uint32_t id) const
{
    // Nodes occupy ids from kNodeBase upward, in the order addNode made them. An id outside that
    // range, or one not yet made, gives null.
    if (id < kNodeBase || id >= kDataBase || id - kNodeBase >= nodes_.size()) return nullptr;
    return &nodes_[id - kNodeBase];
}

const Module::DataSymbol* Module::data(std::uint32_t id)
{
    if (id < kDataBase) return nullptr;
    auto it = data_.find(id);
    if (it != data_.end()) return &it->second;
    // Only records that the globals index lists as variables: any other id is refused.
    DataSymbol d;
    // The globals record number is the id minus kDataBase, bounded by kDataRecordLimit.
    if (id - kDataBase >= kDataRecordLimit || !pdb_->dataGlobal(id - kDataBase, &d.name, &d.global)) return nullptr;
    return &data_.emplace(id, std::move(d)).first->second;
}

std::uint32_t Module::dataType(const DataSymbol& d)
{
    // The file may name any index; one that leads to a node or a variable is no type.
    std::uint32_t type = d.global.type < kNodeBase ? resolve(d.global.type) : 0;
    // The resolved type must also fall below kNodeBase; 0 means no usable type.
    return type < kNodeBase ? type : 0;
}

std::uint32_t Module::addNode(Node n)
{
    nodes_.push_back(std::move(n));
    // The n-th node made gets kNodeBase + n - 1, so the first node is kNodeBase itself.
    return kNodeBase + static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t Module::fullDefinition(std::uint32_t index, const TypeRecord& r) const
{
    // A matching unique name is tried before the plain name. The plain name counts only when its
    // entry is a full definition; otherwise the forward reference's own index is returned.
    if (!r.uniqueName.empty()) {
        auto u = uniqueNames_.find(r.uniqueName);
        if (u != uniqueNames_.end()) return u->second;
    }
    auto n = typeNames_.find(r.name);
    return n != typeNames_.end() && n->second.full ? n->second.index : index;
}

std::uint32_t Module::resolve(std::uint32_t id)
{
    // Modifier chains point to earlier records; the bound keeps a damaged file from looping.
    for (int depth = 0; depth < 64; ++depth) {
        // A simple id must name a kind in the base-type table with a direct, 32-bit or 64-bit
        // pointer mode. For example, 0x674 is kind 0x74 in mode 6.
        if (id < kSimpleLimit) {
            std::uint32_t mode = simpleMode(id);
            bool valid = (id >> 12) == 0 && baseType(simpleKind(id)) &&
                         (mode == kModeDirect || mode == kModePointer32 || mode == kModePointer64);
            return valid ? id : 0;
        }
        // Data and node ids are only checked to exist, then returned unchanged.
        if (id >= kDataBase) return data(id) ? id : 0;
        if (id >= kNodeBase) return node(id) ? id : 0;
        const TypeRecord* r = record(id);
        if (!r) return 0;
        if (r->leaf == Leaf::Modifier) {
            id = r->type;
            continue;
        }
        // A forward-referenced tag becomes its full definition when one is indexed; other records
        // are returned as they are.
        return r->forwardRef && isTag(r->leaf) ? fullDefinition(id, *r) : id;
    }
    // A chain longer than 64 steps counts as unresolvable.
    return 0;
}

bool Module::rva(std::uint16_t segment, std::uint32_t offset, std::uint64_t* out) const
{
    // Segments are numbered from 1, so segment 2 with offset 0x10 gives sectionRvas[1] + 0x10.
    if (segment == 0 || segment > pe_.sectionRvas.size()) return false;
    *out = std::uint64_t(pe_.sectionRvas[segment - 1]) + offset;
    return true;
}

int Module::symbol(const std::string& name, std::uint64_t* address)
{
    std::uint64_t r = 0;
    // Global records are searched before publics. User-defined type entries name types, not
    // addresses, so they are skipped.
    for (const GlobalRecord& g : pdb_->globals(name))
        if (g.kind != GlobalRecord::Udt && rva(g.segment, g.offset, &r)) {
            *address = pe_.imageBase + r;
            return 0;
        }
    auto p = publics_.find(name);
    if (p != publics_.end() && rva(p->second.first, p->second.second, &r)) {
        *address = pe_.imageBase + r;
        return 0;
    }
    return ENOENT;
}

int Module::lookupName(const std::string& name, std::uint32_t* id)
{
    // The search order is tag names, then typedef nodes already made, then typedef entries among
    // the globals, then built-in type names.
    auto t = typeNames_.find(name);
    if (t != typeNames_.end()) {
        *id = resolve(t->second.index);
        // A name that is indexed but does not resolve gives ENOEXEC instead of falling through to
        // the later kinds.
        return *id ? 0 : ENOEXEC;
    }
    auto d = typedefs_.find(name);
    if (d != typedefs_.end()) {
        *id = d->second;
        return 0;
    }
    for (const GlobalRecord& g : pdb_->globals(name)) {
        if (g.kind != GlobalRecord::Udt) continue;
        std::uint32_t target = resolve(g.type);
        if (!target) continue;
        // The record of a C structure tag is listed under its own name; that is no typedef.
        const TypeRecord* r = target >= kSimpleLimit && target < kNodeBase ? record(target) : nullptr;
        if (r && isTag(r->leaf) && r->name == name) {
            *id = target;
            return 0;
        }
        Node n;
        n.kind = Node::Typedef;
        n.type = g.type;
        n.name = name;
        *id = addNode(std::move(n));
        // The node is cached under its name, so a later lookup of the same name gives the same id.
        typedefs_.emplace(name, *id);
        return 0;
    }
    // Built-in names come last, so a tag or typedef with the same name hides them.
    if (std::uint32_t kind = baseTypeByName(name)) {
        *id = kind;
        return 0;
    }
    return ENOENT;
}

std::uint32_t Module::pointerTo(std::uint32_t pointee)
{
    // A direct simple type gets the pointer mode for the image's width in bits 8 to 11. For
    // example, kind 0x74 becomes 0x674 on a 64-bit image and 0x474 on a 32-bit one.
    if (pointee < kSimpleLimit && simpleMode(pointee) == kModeDirect)
        return pointee | ((pe_.pointerSize == 8 ? kModePointer64 : kModePointer32) << 8);
    // A pointer record from the file is reused when one exists. Otherwise a pointer node is made
    // once and cached for that pointee.
    auto it = pointers_.find(pointee);
    if (it != pointers_.end()) return it->second;
    Node n;
    n.kind = Node::Pointer;
    n.type = pointee;
    std::uint32_t id = addNode(std::move(n));
    pointers_.emplace(pointee, id);
    return id;
}

int Module::typeByName(const std::string& text, TypeFound* found)
{
    std::string name = trim(text);
    int stars = 0;
    // Trailing stars are counted and stripped together with the spaces around them: "FOO * *"
    // gives "FOO" and two stars.
    while (!name.empty() && name.back() == '*') {
        ++stars;
        name = trim(name.substr(0, name.size() - 1));
    }
    if (name.empty()) return ENOENT;
    std::uint32_t id = 0;
    if (int e = lookupName(name, &id)) return e;
    for (int i = 0; i < stars; ++i) {
        // Pointers in the PDB point to the type itself, never to a typedef of it.
        const Node* n = node(id);
        if (n && n->kind == Node::Typedef) id = resolve(n->type);
        if (!id) return ENOEXEC;
        id = pointerTo(id);
    }
    found->id = id;
    if (int e = tag(id, &found->tag)) return e;
    std::uint64_t size = 0;
    // A type whose length cannot be found is reported with size 0, not as an error.
    found->size = length(id, &size) == 0 ? size : 0;
    return 0;
}

int Module::typeOrDataByName(const std::string& text, TypeFound* found)
{
    int e = typeByName(text, found);
    std::string name = trim(text);
    // Variables are searched only when no type has the name and the text ends in no star.
    if (e != ENOENT || name.empty() || name.back() == '*') return e;
    // A global variable before a file-static one of the same name.
    std::vector<GlobalRecord> globals = pdb_->globals(name);
    std::uint32_t id = 0;
    // All Data entries are checked before any LocalData one. Only a record that data() accepts is
    // taken.
    for (GlobalRecord::Kind kind : {GlobalRecord::Data, GlobalRecord::LocalData})
        for (const GlobalRecord& g : globals)
            if (!id && g.kind == kind && g.record < kDataRecordLimit && data(kDataBase + g.record))
                id = kDataBase + g.record;
    if (!id) return ENOENT;
    found->id = id;
    found->tag = SymTagData;
    std::uint64_t size = 0;
    found->size = length(id, &size) == 0 ? size : 0;
    return 0;
}

int Module::tag(std::uint32_t id, std::uint32_t* out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    if (data(id)) {
        *out = SymTagData;
        return 0;
    }
    if (id < kSimpleLimit) {
        *out = simpleMode(id) == kModeDirect ? SymTagBaseType : SymTagPointerType;
        return 0;
    }
    if (const Node* n = node(id)) {
        // The table is indexed by the node's kind, so its entries must follow the order of Node's
        // kinds.
        static constexpr std::uint32_t kTags[] = {SymTagData,      SymTagData, SymTagBaseClass,   SymTagBaseClass,
                                                  SymTagData,      SymTagTypedef, SymTagPointerType};
        *out = kTags[n->kind];
        return 0;
    }
    const TypeRecord* r = record(id);
    switch (r->leaf) {
    case Leaf::Structure:
    case Leaf::Class:
    case Leaf::Interface:
    case Leaf::Union: *out = SymTagUDT; return 0;
    case Leaf::Enum: *out = SymTagEnum; return 0;
    case Leaf::Pointer: *out = SymTagPointerType; return 0;
    case Leaf::Array: *out = SymTagArrayType; return 0;
    case Leaf::Procedure:
    case Leaf::MemberFunction: *out = SymTagFunctionType; return 0;
    case Leaf::VTableShape: *out = SymTagVTableShape; return 0;
    default: return EINVAL;
    }
}

int Module::name(std::uint32_t id, std::string* out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    if (const DataSymbol* d = data(id)) {
        *out = d->name;
        return 0;
    }
    if (const Node* n = node(id)) {
        // Pointer nodes have no name, and simple types below kSimpleLimit get none here either.
        if (n->kind == Node::Pointer) return ENODATA;
        *out = n->name;
        return 0;
    }
    const TypeRecord* r = id >= kSimpleLimit ? record(id) : nullptr;
    if (!r || !isTag(r->leaf)) return ENODATA;
    *out = r->name;
    return 0;
}

int Module::length(std::uint32_t id, std::uint64_t* out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    if (id < kSimpleLimit) {
        std::uint32_t mode = simpleMode(id);
        *out = mode == kModeDirect ? baseType(simpleKind(id))->size : mode == kModePointer64 ? 8 : 4;
        return 0;
    }
    if (const DataSymbol* d = data(id)) {
        std::uint32_t type = dataType(*d);
        return type ? length(type, out) : ENOEXEC;
    }
    if (const Node* n = node(id)) {
        switch (n->kind) {
        case Node::Enumerator: return ENODATA;
        case Node::Pointer: *out = pe_.pointerSize; return 0;
        case Node::Member:
            // A bit-field member's length is its width in bits, not in bytes.
            if (n->bitField) {
                *out = n->bitWidth;
                return 0;
            }
            [[fallthrough]];
        default: {
            std::uint32_t target = resolve(n->type);
            // A node's type is always a type record or a base type, never another node.
            return target && target < kNodeBase ? length(target, out) : ENOEXEC;
        }
        }
    }
    const TypeRecord* r = record(id);
    switch (r->leaf) {
    case Leaf::Structure:
    case Leaf::Class:
    case Leaf::Interface:
    case Leaf::Union:
    case Leaf::Pointer:
    case Leaf::Array: *out = r->size; return 0;
    case Leaf::Enum: {
        // An enumeration's length is that of its underlying type, which must be a simple type.
        std::uint32_t underlying = resolve(r->type);
        return underlying && underlying < kSimpleLimit ? length(underlying, out) : ENOEXEC;
    }
    default: return ENODATA;
    }
}

int Module::typeId(std::uint32_t id, std::uint32_t* out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    std::uint32_t target = 0;
    if (id < kSimpleLimit) {
        if (simpleMode(id) == kModeDirect) return ENODATA;
        // A simple pointer leads to its kind: 0x674 gives 0x74.
        target = simpleKind(id);
    } else if (const DataSymbol* d = data(id)) {
        target = dataType(*d);
    } else if (const Node* n = node(id)) {
        // An enumerator leads to its enumeration, and a pointer node to its pointee as stored.
        // Other nodes lead to their resolved type.
        target = n->kind == Node::Enumerator ? n->owner : n->kind == Node::Pointer ? n->type : resolve(n->type);
    } else {
        const TypeRecord* r = record(id);
        switch (r->leaf) {
        case Leaf::Enum:
        case Leaf::Pointer:
        case Leaf::Array:
        case Leaf::Procedure:
        case Leaf::MemberFunction: target = resolve(r->type); break;
        default: return ENODATA;
        }
    }
    if (!target) return ENODATA;
    *out = target;
    return 0;
}

int Module::basicType(std::uint32_t id, std::uint32_t* out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    // Only direct simple types have a basic type.
    if (id >= kSimpleLimit || simpleMode(id) != kModeDirect) return ENODATA;
    *out = baseType(simpleKind(id))->basicType;
    return 0;
}

int Module::indexTypeId(std::uint32_t id, std::uint32_t* out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    const TypeRecord* r = id >= kSimpleLimit && id < kNodeBase ? record(id) : nullptr;
    if (!r || r->leaf != Leaf::Array) return ENODATA;
    *out = resolve(r->indexType);
    return *out ? 0 : ENODATA;
}

std::int64_t Module::enumValue(std::uint32_t enumId, const MemberRecord& m, bool* ok)
{
    *ok = m.valueFits;
    const TypeRecord* e = record(enumId);
    std::uint32_t underlying = e ? e->type : 0;
    const BaseType* bt = underlying < kSimpleLimit && simpleMode(underlying) == kModeDirect ? baseType(simpleKind(underlying)) : nullptr;
    // The value is written in the smallest numeric form that holds its bits, which says
    // nothing of its sign: the enumeration's underlying type does.
    if (bt && bt->size >= 1 && bt->size < 8) {
        // Take a signed one-byte underlying type with stored value 0xFF: the mask is 0xFF and bit
        // 7 is set, so the upper bits are filled and the result is -1. With an unsigned type, the
        // same bits give 255.
        std::uint64_t mask = (std::uint64_t(1) << (bt->size * 8)) - 1;
        std::uint64_t v = m.value & mask;
        if (bt->isSigned && (v >> (bt->size * 8 - 1)) & 1) v |= ~mask;
        return static_cast<std::int64_t>(v);
    }
    bool isSigned = bt ? bt->isSigned : m.valueSigned;
    // An unsigned value above INT64_MAX cannot be returned as a signed value, so ok is cleared.
    if (!isSigned && m.value > static_cast<std::uint64_t>(INT64_MAX)) *ok = false;
    return static_cast<std::int64_t>(m.value);
}

int Module::children(std::uint32_t id, const std::vector<std::uint32_t>** out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    if (const Node* n = node(id)) {
        // A base-class node lists the members of its base type; other nodes have no children.
        if (n->kind != Node::BaseClass && n->kind != Node::VirtualBaseClass) return ENODATA;
        std::uint32_t base = resolve(n->type);
        return base && base >= kSimpleLimit && base < kNodeBase ? children(base, out) : ENOEXEC;
    }
    const TypeRecord* r = id >= kSimpleLimit ? record(id) : nullptr;
    if (!r || !isTag(r->leaf)) return ENODATA;
    // Member nodes are built once per type and cached, so every query on that type gives the same
    // node ids.
    auto cached = children_.find(id);
    if (cached != children_.end()) {
        *out = &cached->second;
        return 0;
    }
    std::vector<MemberRecord> members;
    if (!pdb_->members(r->fieldList, &members)) return ENOEXEC;
    std::vector<std::uint32_t> ids;
    for (const MemberRecord& m : members) {
        Node n;
        n.owner = id;
        n.name = m.name;
        n.type = m.type;
        n.offset = m.offset;
        switch (m.kind) {
        case MemberRecord::Data: {
            n.kind = Node::Member;
            const TypeRecord* t = m.type >= kSimpleLimit ? record(m.type) : nullptr;
            // A bit-field member takes its position and width from the bit-field record, and its
            // type becomes the type beneath the bit field.
            if (t && t->leaf == Leaf::BitField) {
                n.bitField = true;
                n.bitOffset = t->bitOffset;
                n.bitWidth = t->bitWidth;
                n.type = t->type;
            }
            break;
        }
        case MemberRecord::StaticData: n.kind = Node::StaticMember; break;
        case MemberRecord::BaseClass:
        case MemberRecord::VirtualBaseClass: {
            n.kind = m.kind == MemberRecord::BaseClass ? Node::BaseClass : Node::VirtualBaseClass;
            std::uint32_t base = resolve(m.type);
            const TypeRecord* b = base >= kSimpleLimit && base < kNodeBase ? record(base) : nullptr;
            // Base-class nodes are named after the base type's record.
            if (b) n.name = b->name;
            break;
        }
        case MemberRecord::Enumerator:
            n.kind = Node::Enumerator;
            n.value = enumValue(id, m, &n.valueOk);
            break;
        }
        ids.push_back(addNode(std::move(n)));
    }
    *out = &children_.emplace(id, std::move(ids)).first->second;
    return 0;
}

int Module::dataKind(std::uint32_t id, std::uint32_t* out)
{
    id = resolve(id);
    if (const DataSymbol* d = data(id)) {
        *out = d->global.kind == GlobalRecord::Data ? DataIsGlobal : DataIsFileStatic;
        return 0;
    }
    const Node* n = node(id);
    // An id that does not resolve gives EINVAL; a valid id that is not a node gives ENODATA.
    if (!n) return id ? ENODATA : EINVAL;
    switch (n->kind) {
    case Node::Member: *out = DataIsMember; return 0;
    case Node::StaticMember: *out = DataIsStaticMember; return 0;
    case Node::Enumerator: *out = DataIsConstant; return 0;
    default: return ENODATA;
    }
}

int Module::offset(std::uint32_t id, std::uint32_t* out)
{
    const Node* n = node(resolve(id));
    if (!n) return resolve(id) ? ENODATA : EINVAL;
    if (n->kind != Node::Member && n->kind != Node::BaseClass) return ENODATA;
    // Offsets above UINT32_MAX give ERANGE.
    if (n->offset > UINT32_MAX) return ERANGE;
    *out = static_cast<std::uint32_t>(n->offset);
    return 0;
}

int Module::value(std::uint32_t id, std::int64_t* out)
{
    const Node* n = node(resolve(id));
    if (!n) return resolve(id) ? ENODATA : EINVAL;
    if (n->kind != Node::Enumerator) return ENODATA;
    // An enumerator whose value did not fit the result is refused with ERANGE.
    if (!n->valueOk) return ERANGE;
    *out = n->value;
    return 0;
}

int Module::bitPosition(std::uint32_t id, std::uint32_t* out)
{
    const Node* n = node(resolve(id));
    if (!n) return resolve(id) ? ENODATA : EINVAL;
    if (n->kind != Node::Member || !n->bitField) return ENODATA;
    *out = n->bitOffset;
    return 0;
}

int Module::address(std::uint32_t id, std::uint64_t* out)
{
    id = resolve(id);
    std::uint64_t r = 0;
    if (const DataSymbol* d = data(id)) {
        if (!rva(d->global.segment, d->global.offset, &r)) return ENOEXEC;
        *out = pe_.imageBase + r;
        return 0;
    }
    const Node* n = node(id);
    if (!n) return id ? ENODATA : EINVAL;
    if (n->kind != Node::StaticMember) return ENODATA;
    // A static member lies in the globals under its qualified name.
    const TypeRecord* owner = record(n->owner);
    if (!owner) return ENOEXEC;
    // For example, member "count" of "Foo" is looked up as "Foo::count". Global or file-static
    // entries both qualify.
    for (const GlobalRecord& g : pdb_->globals(owner->name + "::" + n->name))
        if ((g.kind == GlobalRecord::Data || g.kind == GlobalRecord::LocalData) && rva(g.segment, g.offset, &r)) {
            *out = pe_.imageBase + r;
            return 0;
        }
    return ENOENT;
}

int Module::udtKind(std::uint32_t id, std::uint32_t* out)
{
    id = resolve(id);
    if (!id) return EINVAL;
    const TypeRecord* r = id >= kSimpleLimit && id < kNodeBase ? record(id) : nullptr;
    if (!r || !isUdt(r->leaf)) return ENODATA;
    *out = r->leaf == Leaf::Class ? UdtClass : r->leaf == Leaf::Union ? UdtUnion : r->leaf == Leaf::Interface ? UdtInterface : UdtStruct;
    return 0;
}

}  // namespace symbols
