// The LLVM side of the layer: the type stream, the globals and the publics of a PDB.
// Compiled as C++17; nothing of LLVM leaves this file.
#include "symbols/pdb_file.h"

#include <llvm/ADT/APSInt.h>
#include <llvm/DebugInfo/CodeView/CVTypeVisitor.h>
#include <llvm/DebugInfo/CodeView/SymbolDeserializer.h>
#include <llvm/DebugInfo/CodeView/SymbolRecord.h>
#include <llvm/DebugInfo/CodeView/TypeDeserializer.h>
#include <llvm/DebugInfo/CodeView/TypeRecord.h>
#include <llvm/DebugInfo/CodeView/TypeVisitorCallbacks.h>
#include <llvm/DebugInfo/PDB/IPDBSession.h>
#include <llvm/DebugInfo/PDB/Native/DbiModuleDescriptor.h>
#include <llvm/DebugInfo/PDB/Native/DbiModuleList.h>
#include <llvm/DebugInfo/PDB/Native/DbiStream.h>
#include <llvm/DebugInfo/PDB/Native/GlobalsStream.h>
#include <llvm/DebugInfo/PDB/Native/InfoStream.h>
#include <llvm/DebugInfo/PDB/Native/ModuleDebugStream.h>
#include <llvm/DebugInfo/PDB/Native/NativeSession.h>
#include <llvm/DebugInfo/PDB/Native/PDBFile.h>
#include <llvm/DebugInfo/PDB/Native/PublicsStream.h>
#include <llvm/DebugInfo/PDB/Native/SymbolStream.h>
#include <llvm/DebugInfo/PDB/Native/TpiStream.h>
#include <llvm/DebugInfo/PDB/PDB.h>
#include <llvm/Support/BinaryStreamReader.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace symbols {

using namespace llvm;
using namespace llvm::codeview;

namespace {

// Type indices above this many records would run into the ids the layer gives members.
constexpr std::size_t kMaxTypeRecords = 0x3f000000;

// Any LLVM error is a file this layer cannot read.
int formatError(Error e)
{
    // Marks the error as handled before it is dropped, since LLVM requires every Error to be
    // checked before destruction; the specific cause is discarded and only ENOEXEC reaches the
    // caller.
    consumeError(std::move(e));
    return ENOEXEC;
}

// Decodes a type record into the concrete record struct T. Any decoding failure is consumed and
// reported as false, so callers never see an LLVM Error.
template <typename T>
bool tag(CVType& cv, T* rec)
{
    if (Error e = TypeDeserializer::deserializeAs(cv, *rec)) {
        consumeError(std::move(e));
        return false;
    }
    return true;
}

// The symbol-stream counterpart of tag: it decodes cv into T and turns any failure into false.
template <typename T>
bool symbol(const CVSymbol& cv, T* rec)
{
    if (Error e = SymbolDeserializer::deserializeAs(cv, *rec)) {
        consumeError(std::move(e));
        return false;
    }
    return true;
}

// A symbol record lies whole inside its stream at offset. LLVM's readers take offsets on
// trust, and the offsets of a damaged file point anywhere.
bool recordFits(BinaryStreamRef stream, std::uint32_t offset)
{
    // Each record starts with a 2-byte length that counts the bytes after it, followed by a 2-byte
    // kind. For example, with a stream length of 100 and an offset of 90, the limit is 100 - 90 -
    // 2 = 8, so a recordLength of 8 ends exactly at the end of the stream and 9 is rejected.
    std::uint32_t length = stream.getLength();
    // This check comes first so that the subtraction in the return below cannot wrap: at least 4
    // bytes remain when it runs.
    if (offset > length || length - offset < 4) return false;
    BinaryStreamReader reader(stream);
    std::uint16_t recordLength = 0;
    Error e = reader.skip(offset);
    if (!e) e = reader.readInteger(recordLength);
    if (e) {
        consumeError(std::move(e));
        return false;
    }
    // A recordLength of at least 2 guarantees that the kind field lies inside the record.
    return recordLength >= 2 && recordLength <= length - offset - 2;
}

bool isData(const CVSymbol& cv) { return cv.kind() == S_GDATA32 || cv.kind() == S_LDATA32; }

// A global or file-static variable: its name and where it lies.
bool dataRecord(const CVSymbol& cv, std::string* name, GlobalRecord* out)
{
    if (!isData(cv)) return false;
    // The record is built with the symbol's own kind, so the same struct serves both the global
    // and the file-static form.
    DataSym d(static_cast<SymbolRecordKind>(cv.kind()));
    if (!symbol(cv, &d)) return false;
    *name = d.Name.str();
    // S_GDATA32 becomes Data and S_LDATA32 becomes LocalData; callers such as indexGlobals tell
    // the two apart only through this field.
    out->kind = cv.kind() == S_GDATA32 ? GlobalRecord::Data : GlobalRecord::LocalData;
    out->segment = d.Segment;
    out->offset = d.DataOffset;
    out->type = d.Type.getIndex();
    return true;
}

// The name a global is found by, for the kinds this layer answers.
bool globalName(const CVSymbol& cv, std::string* name)
{
    // Only the name is needed here, so the decoded location goes into a throwaway record.
    GlobalRecord ignored;
    switch (cv.kind()) {
    case S_GDATA32:
    case S_LDATA32: return dataRecord(cv, name, &ignored);
    // For procedure references only the name is read; the address is looked up later by
    // Impl::procedure, which opens the module stream.
    case S_PROCREF:
    case S_LPROCREF: {
        ProcRefSym r(static_cast<SymbolRecordKind>(cv.kind()));
        if (!symbol(cv, &r)) return false;
        *name = r.Name.str();
        return true;
    }
    case S_UDT: {
        UDTSym u(SymbolRecordKind::UDTSym);
        if (!symbol(cv, &u)) return false;
        *name = u.Name.str();
        return true;
    }
    default:
        return false;
    }
}

// Copies the fields shared by classes, unions and enums. The unique name stays empty when the
// record has none.
void fromTag(const TagRecord& r, TypeRecord* out)
{
    out->name = r.getName().str();
    if (r.hasUniqueName()) out->uniqueName = r.getUniqueName().str();
    out->forwardRef = r.isForwardRef();
    out->fieldList = r.getFieldList().getIndex();
}

bool decode(CVType& cv, TypeRecord* out)
{
    *out = TypeRecord();
    switch (cv.kind()) {
    case LF_STRUCTURE:
    case LF_CLASS:
    case LF_INTERFACE: {
        ClassRecord r(static_cast<TypeRecordKind>(cv.kind()));
        if (!tag(cv, &r)) return false;
        fromTag(r, out);
        // LF_STRUCTURE, LF_CLASS and LF_INTERFACE share ClassRecord, so the leaf is chosen from
        // the raw kind.
        out->leaf = cv.kind() == LF_CLASS ? Leaf::Class : cv.kind() == LF_INTERFACE ? Leaf::Interface : Leaf::Structure;
        out->size = r.getSize();
        return true;
    }
    case LF_UNION: {
        UnionRecord r(TypeRecordKind::Union);
        if (!tag(cv, &r)) return false;
        fromTag(r, out);
        out->leaf = Leaf::Union;
        out->size = r.getSize();
        return true;
    }
    case LF_ENUM: {
        EnumRecord r(TypeRecordKind::Enum);
        if (!tag(cv, &r)) return false;
        fromTag(r, out);
        out->leaf = Leaf::Enum;
        out->type = r.getUnderlyingType().getIndex();
        return true;
    }
    case LF_POINTER: {
        PointerRecord r(TypeRecordKind::Pointer);
        if (!tag(cv, &r)) return false;
        out->leaf = Leaf::Pointer;
        out->type = r.getReferentType().getIndex();
        out->size = r.getSize();
        // A pointer counts as plain only in ordinary pointer mode, so references and member
        // pointers are excluded, and only when it carries none of the const, volatile, unaligned
        // or restrict qualifiers.
        out->plainPointer = r.getMode() == PointerMode::Pointer && !r.isConst() && !r.isVolatile() && !r.isUnaligned() &&
                            !r.isRestrict();
        return true;
    }
    case LF_MODIFIER: {
        ModifierRecord r(TypeRecordKind::Modifier);
        if (!tag(cv, &r)) return false;
        out->leaf = Leaf::Modifier;
        out->type = r.getModifiedType().getIndex();
        return true;
    }
    case LF_ARRAY: {
        ArrayRecord r(TypeRecordKind::Array);
        if (!tag(cv, &r)) return false;
        out->leaf = Leaf::Array;
        out->type = r.getElementType().getIndex();
        out->indexType = r.getIndexType().getIndex();
        out->size = r.getSize();
        return true;
    }
    case LF_BITFIELD: {
        BitFieldRecord r(TypeRecordKind::BitField);
        if (!tag(cv, &r)) return false;
        out->leaf = Leaf::BitField;
        out->type = r.getType().getIndex();
        out->bitOffset = r.getBitOffset();
        out->bitWidth = r.getBitSize();
        return true;
    }
    case LF_PROCEDURE: {
        ProcedureRecord r(TypeRecordKind::Procedure);
        if (!tag(cv, &r)) return false;
        out->leaf = Leaf::Procedure;
        out->type = r.getReturnType().getIndex();
        return true;
    }
    case LF_MFUNCTION: {
        MemberFunctionRecord r(TypeRecordKind::MemberFunction);
        if (!tag(cv, &r)) return false;
        out->leaf = Leaf::MemberFunction;
        out->type = r.getReturnType().getIndex();
        return true;
    }
    case LF_VTSHAPE:
        // Nothing is deserialized for a vtable shape because only its leaf is used.
        out->leaf = Leaf::VTableShape;
        return true;
    default:
        // Unknown kinds still count as decoded, so callers receive them as Leaf::Other instead of
        // as a failure.
        out->leaf = Leaf::Other;
        return true;
    }
}

// Collects the members of one field list record; a continuation is remembered for the caller.
struct MemberCollector : TypeVisitorCallbacks {
    // Points to the caller's vector, which members() appends to across all continuation hops; the
    // collector does not own it.
    std::vector<MemberRecord>* out;
    std::uint32_t continuation = 0;

    explicit MemberCollector(std::vector<MemberRecord>* o) : out(o) {}

    void add(MemberRecord::Kind kind, StringRef name, TypeIndex type, std::uint64_t offset)
    {
        MemberRecord m;
        m.kind = kind;
        m.name = name.str();
        m.type = type.getIndex();
        m.offset = offset;
        out->push_back(std::move(m));
    }
    Error visitKnownMember(CVMemberRecord&, DataMemberRecord& r) override
    {
        add(MemberRecord::Data, r.getName(), r.getType(), r.getFieldOffset());
        return Error::success();
    }
    Error visitKnownMember(CVMemberRecord&, StaticDataMemberRecord& r) override
    {
        add(MemberRecord::StaticData, r.getName(), r.getType(), 0);
        return Error::success();
    }
    Error visitKnownMember(CVMemberRecord&, BaseClassRecord& r) override
    {
        // Base classes have no name of their own; the type index identifies the base.
        add(MemberRecord::BaseClass, "", r.getBaseType(), r.getBaseOffset());
        return Error::success();
    }
    Error visitKnownMember(CVMemberRecord& cvm, VirtualBaseClassRecord& r) override
    {
        // Indirect virtual bases are listed by the classes that derive from them directly.
        if (cvm.Kind == LF_VBCLASS) add(MemberRecord::VirtualBaseClass, "", r.getBaseType(), 0);
        return Error::success();
    }
    Error visitKnownMember(CVMemberRecord&, EnumeratorRecord& r) override
    {
        MemberRecord m;
        m.kind = MemberRecord::Enumerator;
        m.name = r.getName().str();
        const APSInt& v = r.getValue();
        m.valueSigned = v.isSigned();
        // The value fits when its stored width is at most 64 bits, or when the bits it actually
        // needs do. For example, a 128-bit unsigned 5 needs 3 active bits, and a 128-bit signed -1
        // needs 1 signed bit, so both fit.
        m.valueFits = v.getBitWidth() <= 64 || (v.isSigned() ? v.getMinSignedBits() <= 64 : v.getActiveBits() <= 64);
        // Signed values are stored sign-extended, so -1 is kept with all 64 bits set, and
        // valueSigned tells the reader how to interpret the bits.
        if (m.valueFits) m.value = v.isSigned() ? static_cast<std::uint64_t>(v.getSExtValue()) : v.getZExtValue();
        out->push_back(std::move(m));
        return Error::success();
    }
    Error visitKnownMember(CVMemberRecord&, ListContinuationRecord& r) override
    {
        // Only the index is recorded; members() follows it once this record has been fully
        // visited.
        continuation = r.getContinuationIndex().getIndex();
        return Error::success();
    }
};

}  // namespace

// The stream pointers refer to objects owned through session, so they are valid only while session
// lives. They are set in open and stay null for streams that are missing.
struct PdbFile::Impl {
    std::unique_ptr<pdb::IPDBSession> session;
    pdb::NativeSession* native = nullptr;
    pdb::PDBFile* file = nullptr;
    pdb::TpiStream* tpi = nullptr;
    pdb::GlobalsStream* globals = nullptr;
    pdb::SymbolStream* symbols = nullptr;
    pdb::PublicsStream* publics = nullptr;
    pdb::DbiStream* dbi = nullptr;
    // The type records in index order, checked as they were walked once at open; LLVM's
    // lazy collection trusts the offsets of the file's hash stream.
    std::vector<CVType> types;
    // The index of the record at types[0]; open requires it to be the first non-simple index.
    std::uint32_t typeBegin = 0;
    // Globals by name: offsets into the symbol stream, checked when the index was built.
    std::unordered_map<std::string, std::vector<std::uint32_t>> globalsByName;
    std::unordered_set<std::uint32_t> dataRecords;  // the offsets among them that hold variables

    // The record at offset of the symbol stream, or nothing when it does not lie in it.
    bool readSymbol(std::uint32_t offset, CVSymbol* out) const
    {
        // The offset is checked against the stream before LLVM reads it. Without a symbol stream,
        // every lookup fails.
        if (!symbols || !recordFits(symbols->getSymbolArray().getUnderlyingStream(), offset)) return false;
        *out = symbols->readRecord(offset);
        return true;
    }
    void indexGlobals();
    bool procedure(const ProcRefSym& ref, GlobalRecord* out) const;
};

// Runs once at open. Records that are unreadable or of kinds this layer does not answer are left
// out, and repeated names collect all of their offsets in index order.
void PdbFile::Impl::indexGlobals()
{
    if (!globals) return;
    std::string name;
    for (std::uint32_t offset : globals->getGlobalsTable()) {
        CVSymbol cv;
        if (!readSymbol(offset, &cv) || !globalName(cv, &name)) continue;
        globalsByName[name].push_back(offset);
        if (isData(cv)) dataRecords.insert(offset);
    }
}

PdbFile::PdbFile() : impl_(new Impl) {}
PdbFile::~PdbFile() = default;

std::unique_ptr<PdbFile> PdbFile::open(const std::string& path, int* error)
{
    // The PdbFile is built before loading, so every early return frees the partially filled Impl
    // along with it.
    std::unique_ptr<PdbFile> f(new PdbFile);
    Impl& m = *f->impl_;
    if (Error e = pdb::loadDataForPDB(pdb::PDB_ReaderType::Native, path, m.session)) {
        *error = formatError(std::move(e));
        return nullptr;
    }
    // The cast is valid because the native reader was requested above.
    m.native = static_cast<pdb::NativeSession*>(m.session.get());
    m.file = &m.native->getPDBFile();
    auto tpi = m.file->getPDBTpiStream();
    if (!tpi) {
        *error = formatError(tpi.takeError());
        return nullptr;
    }
    m.tpi = &*tpi;
    m.typeBegin = m.tpi->TypeIndexBegin();
    // A type stream that starts anywhere else would break the assumption that the first stored
    // record has the first non-simple index, so the file is rejected.
    if (m.typeBegin != TypeIndex::FirstNonSimpleIndex) {
        *error = ENOEXEC;
        return nullptr;
    }
    bool damaged = false;
    // Walking stops at the first damaged record or at the limit, and the file still opens with the
    // records read before that point.
    for (const CVType& t : m.tpi->types(&damaged)) {
        if (damaged || m.types.size() >= kMaxTypeRecords) break;
        m.types.push_back(t);
    }
    // Streams a PDB may lack: without them names and publics are simply not found.
    if (m.file->hasPDBGlobalsStream() && m.file->hasPDBSymbolStream()) {
        auto g = m.file->getPDBGlobalsStream();
        auto s = m.file->getPDBSymbolStream();
        // Globals and symbols are taken only as a pair, because the globals table holds offsets
        // into the symbol stream.
        if (g && s) {
            m.globals = &*g;
            m.symbols = &*s;
        } else {
            if (!g) consumeError(g.takeError());
            if (!s) consumeError(s.takeError());
        }
    }
    // The publics table also holds symbol-stream offsets, so it is only used when the symbol
    // stream was found.
    if (m.symbols && m.file->hasPDBPublicsStream()) {
        auto p = m.file->getPDBPublicsStream();
        if (p) m.publics = &*p;
        else consumeError(p.takeError());
    }
    // The DBI stream is optional and is needed only to reach the module streams that procedure
    // references point into.
    if (m.file->hasPDBDbiStream()) {
        auto d = m.file->getPDBDbiStream();
        if (d) m.dbi = &*d;
        else consumeError(d.takeError());
    }
    // This must run after globals and symbols are set, because without them it does nothing.
    m.indexGlobals();
    return f;
}

void PdbFile::identity(std::uint8_t guid[16], std::uint32_t* age) const
{
    // The outputs are cleared first, so a missing info stream yields a zero GUID and age rather
    // than leaving them untouched.
    std::memset(guid, 0, 16);
    *age = 0;
    auto info = impl_->file->getPDBInfoStream();
    if (!info) {
        consumeError(info.takeError());
        return;
    }
    GUID g = info->getGuid();
    std::memcpy(guid, g.Guid, 16);
    *age = info->getAge();
}

std::uint32_t PdbFile::typeBegin() const { return impl_->typeBegin; }
// typeEnd is one past the last stored record. If the walk stopped early at a damaged record, this
// is also where indices stop being answered.
std::uint32_t PdbFile::typeEnd() const { return impl_->typeBegin + static_cast<std::uint32_t>(impl_->types.size()); }

bool PdbFile::type(std::uint32_t index, TypeRecord* out) const
{
    if (index < typeBegin() || index >= typeEnd()) return false;
    // The index maps to a vector slot by subtracting typeBegin.
    CVType cv = impl_->types[index - typeBegin()];
    return decode(cv, out);
}

// Records that fail to decode are skipped, so visit may see gaps in the index sequence.
void PdbFile::forEachType(const std::function<void(std::uint32_t, const TypeRecord&)>& visit) const
{
    TypeRecord rec;
    for (std::uint32_t i = 0; i < impl_->types.size(); ++i) {
        CVType cv = impl_->types[i];
        if (decode(cv, &rec)) visit(typeBegin() + i, rec);
    }
}

bool PdbFile::members(std::uint32_t fieldList, std::vector<MemberRecord>* out) const
{
    // A continuation always points to an earlier record, so the walk ends; the hop bound
    // keeps a damaged file from looping.
    for (int hops = 0; fieldList != 0 && hops < 65536; ++hops) {
        // out is appended to and never cleared, so a failure after a first hop leaves the members
        // already collected in it.
        if (fieldList < typeBegin() || fieldList >= typeEnd()) return false;
        const CVType& cv = impl_->types[fieldList - typeBegin()];
        if (cv.kind() != LF_FIELDLIST) return false;
        MemberCollector c(out);
        if (Error e = visitMemberRecordStream(cv.content(), c)) {
            consumeError(std::move(e));
            return false;
        }
        // A continuation must be strictly lower than the current record. For example, a list at
        // 0x1005 may continue to 0x1003, but a continuation to 0x1005 or higher fails the whole
        // call.
        if (c.continuation != 0 && c.continuation >= fieldList) return false;
        fieldList = c.continuation;
    }
    return fieldList == 0;
}

// ref.Module is 1-based, which is why both 0 and counts above the module total are rejected before
// the lookup at Module - 1.
bool PdbFile::Impl::procedure(const ProcRefSym& ref, GlobalRecord* out) const
{
    // The module's stream is opened here with every index checked first.
    if (!dbi || ref.Module == 0 || ref.Module > dbi->modules().getModuleCount()) return false;
    pdb::DbiModuleDescriptor module = dbi->modules().getModuleDescriptor(ref.Module - 1);
    std::uint16_t index = module.getModuleStreamIndex();
    // The stream index is checked against the file's stream count before the stream is created.
    if (index == pdb::kInvalidStreamIndex || index >= file->getNumStreams()) return false;
    auto data = file->safelyCreateIndexedStream(index);
    if (!data) {
        consumeError(data.takeError());
        return false;
    }
    pdb::ModuleDebugStreamRef stream(module, std::move(*data));
    if (Error e = stream.reload()) {
        consumeError(std::move(e));
        return false;
    }
    if (!recordFits(stream.getSymbolArray().getUnderlyingStream(), ref.SymOffset)) return false;
    CVSymbol cv = stream.readSymbolAtOffset(ref.SymOffset);
    // A reference is accepted only when it lands on a global or local procedure record.
    if (cv.kind() != S_GPROC32 && cv.kind() != S_LPROC32) return false;
    ProcSym proc(static_cast<SymbolRecordKind>(cv.kind()));
    if (!symbol(cv, &proc)) return false;
    out->kind = GlobalRecord::Procedure;
    out->segment = proc.Segment;
    out->offset = proc.CodeOffset;
    out->type = proc.FunctionType.getIndex();
    return true;
}

// Each lookup decodes the indexed records again. Entries that no longer decode, or procedure
// references that cannot be resolved, are dropped without error, so the result may be empty.
std::vector<GlobalRecord> PdbFile::globals(const std::string& name) const
{
    std::vector<GlobalRecord> found;
    auto hits = impl_->globalsByName.find(name);
    if (hits == impl_->globalsByName.end()) return found;
    for (std::uint32_t offset : hits->second) {
        CVSymbol cv;
        if (!impl_->readSymbol(offset, &cv)) continue;
        GlobalRecord g;
        std::string ignored;
        switch (cv.kind()) {
        case S_GDATA32:
        case S_LDATA32:
            if (!dataRecord(cv, &ignored, &g)) continue;
            break;
        case S_PROCREF:
        case S_LPROCREF: {
            ProcRefSym r(static_cast<SymbolRecordKind>(cv.kind()));
            if (!symbol(cv, &r) || !impl_->procedure(r, &g)) continue;
            break;
        }
        case S_UDT: {
            UDTSym u(SymbolRecordKind::UDTSym);
            if (!symbol(cv, &u)) continue;
            // Typedef records have no location, so segment and offset keep their zero defaults.
            g.kind = GlobalRecord::Udt;
            g.type = u.Type.getIndex();
            break;
        }
        default:
            continue;
        }
        // For procedures this is the offset of the reference in the global symbol stream, not the
        // offset of the procedure in its module stream.
        g.record = offset;
        found.push_back(g);
    }
    return found;
}

bool PdbFile::dataGlobal(std::uint32_t record, std::string* name, GlobalRecord* out) const
{
    CVSymbol cv;
    // Only offsets that indexGlobals marked as variables are read, so an arbitrary number taken
    // from an id can never make LLVM read at an unchecked place.
    if (!impl_->dataRecords.count(record) || !impl_->readSymbol(record, &cv) || !dataRecord(cv, name, out))
        return false;
    out->record = record;
    return true;
}

// Does nothing when the publics or symbol stream is missing.
void PdbFile::forEachPublic(const std::function<void(const std::string&, std::uint16_t, std::uint32_t)>& visit) const
{
    if (!impl_->publics) return;
    for (std::uint32_t offset : impl_->publics->getPublicsTable()) {
        CVSymbol cv;
        // Entries that do not fit in the stream, or that are not S_PUB32 records, are skipped
        // without error.
        if (!impl_->readSymbol(offset, &cv) || cv.kind() != S_PUB32) continue;
        PublicSym32 p(SymbolRecordKind::PublicSym32);
        if (symbol(cv, &p)) visit(p.Name.str(), p.Segment, p.Offset);
    }
}

}  // namespace symbols
