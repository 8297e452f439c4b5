/*
 * Runs the dt command: JtGetSymbolType reads its options, asks the back device for the named
 * symbol's type, has the type expanded into a TypeNode tree and then prints either the layout
 * (JtDisplayType) or the values found at an address (JtDisplayValue). The two printers recurse
 * through the tree and share the layoutDepth and valueDepth counters, which the command resets
 * before each run; each nested structure raises a counter and lowers it when its members are done.
 * dtInterrupted is checked at every step so a Ctrl-C stops the output part way.
 */
#include "type_display.h"

#include "callbacks.h"
#include "devices.h"
#include "diagnostics.h"
#include "output.h"
#include "type_depth.h"
#include "util/strings.h"

#include "jtrace/device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace trelvo {
namespace {

// Tag of data symbol records; data of kConstantKind is printed as "name = value".
constexpr std::uint32_t kDataTag = 7;
constexpr std::uint32_t kConstantKind = 9;
// Bytes read at the address when the symbol's type is not a structure; a structure reads its own
// length.
constexpr std::uint32_t kNonStructureBytes = 64;
// The name buffer holds this many characters plus the terminator; longer names are cut short when
// copied.
constexpr std::size_t kMaxNameLength = 127;

// Data kinds whose record carries a target address.
constexpr std::uint32_t kAddressKinds[] = {2, 5, 6, 8};

// Two spaces per level, and none for a negative depth: depth 3 gives 6 spaces.
std::string indent(int depth) { return std::string(static_cast<std::size_t>(std::max(depth, 0)) * 2, ' '); }

// Clamped at 0, so the top-level walk, which was never raised, can lower its counter without it
// going negative.
void lower(int* depth) { *depth = std::max(*depth - 1, 0); }

struct BaseName {
    std::uint32_t code;
    const char* name;
};
// Codes missing here and not handled as integer or float codes get the name "Unknown".
const BaseName kBaseNames[] = {{0, "NoType"},    {1, "Void"},     {2, "Char"},   {3, "Wchar"},
                               {9, "BCD"},       {10, "Bool"},    {25, "Currency"}, {26, "Date"},
                               {27, "Variant"},  {28, "Complex"}, {29, "Bit"},    {30, "BSTR"},
                               {31, "HRESULT"}};

// Names of the integer codes by length: 8, 4, 2 and 1 bytes.
const char* integerName(std::uint64_t length, bool isSigned)
{
    // Rows line up by index with kLengths; a length that is not 8, 4, 2 or 1 yields an empty name.
    static const char* const kSigned[] = {"Int8B", "Int4B", "Int2B", "Char"};
    static const char* const kUnsigned[] = {"Uint8B", "Uint4B", "Uint2B", "UChar"};
    static const std::uint64_t kLengths[] = {8, 4, 2, 1};
    for (int i = 0; i < 4; ++i)
        if (kLengths[i] == length) return isSigned ? kSigned[i] : kUnsigned[i];
    return "";
}

bool isSignedCode(std::uint32_t code) { return code == 6 || code == 13; }
bool isUnsignedCode(std::uint32_t code) { return code == 7 || code == 14; }

const char* baseTypeName(const JtTypeRecord& r)
{
    std::uint32_t code = r.baseType.basicType;
    if (isSignedCode(code) || isUnsignedCode(code)) return integerName(r.baseType.length, isSignedCode(code));
    // Length 4 is Float; every other length is named Double.
    if (code == 8) return r.baseType.length == 4 ? "Float" : "Double";
    for (const BaseName& b : kBaseNames)
        if (b.code == code) return b.name;
    return "Unknown";
}

const char* pointerName(const JtTypeRecord& r)
{
    // A pointer length other than 4 or 8 gets an empty name.
    return r.pointer.length == 4 ? "Ptr32" : r.pointer.length == 8 ? "Ptr64" : "";
}

// Bytes of the buffer at offset, little-endian; bytes beyond the buffer read as 0.
std::uint64_t readValue(const ValueContext* c, std::size_t offset, std::size_t length)
{
    std::uint64_t value = 0;
    // Walks from the highest byte down, shifting each one in, so the byte at offset lands lowest:
    // bytes 34 12 give 0x1234. At most 8 bytes are read, and the at >= offset test catches an
    // offset + i that wrapped.
    for (std::size_t i = std::min<std::size_t>(length, 8); i-- > 0;) {
        std::size_t at = offset + i;
        value = value << 8 | (at >= offset && at < c->size ? c->data[at] : 0);
    }
    return value;
}

void displayMemberLine(int depth, const MemberRecord& m)
{
    // The offset is shown in at least three hex digits and the name is padded to 18 columns so the
    // values line up.
    Jtdprintf("\n%s+0x%03x %-18s :", indent(depth).c_str(), m.offset, m.name);
}

void displayBaseValue(const ValueContext* c, std::size_t offset, const JtTypeRecord& r)
{
    std::uint32_t code = r.baseType.basicType;
    std::uint64_t length = r.baseType.length;
    std::uint64_t v = readValue(c, offset, static_cast<std::size_t>(std::min<std::uint64_t>(length, 8)));
    auto low32 = static_cast<std::uint32_t>(v);
    // Characters of the target are shown only when printable.
    if (code == 2) {
        // Shown as a signed decimal followed by the character.
        int ch = static_cast<std::int8_t>(v);
        Jtdprintf(" %d '%c'", ch, printableAscii(v & 0xFF));
    } else if (code == 3) {
        Jtdprintf(" 0x%x", static_cast<std::uint32_t>(v & 0xFFFF));
        Jtdprintf(" '%c'", printableAscii(v & 0xFFFF));
    } else if (isSignedCode(code) || isUnsignedCode(code)) {
        bool s = isSignedCode(code);
        switch (length) {
        case 8: Jtdprintf(" 0x%I64X", v); break;
        case 4: Jtdprintf(s ? " %d" : " 0x%x", low32); break;
        // Signed 2-byte values are sign-extended from 16 bits; unsigned ones print low32, which
        // holds only the 2 bytes that were read.
        case 2: Jtdprintf(s ? " %d" : " 0x%x", s ? static_cast<std::int32_t>(static_cast<std::int16_t>(v)) : low32);
            break;
        case 1: {
            int byte = s ? static_cast<std::int8_t>(v) : static_cast<std::uint8_t>(v);
            Jtdprintf(s ? " %d '%c'" : " 0x%x '%c'", byte, printableAscii(v & 0xFF));
            break;
        }
        // Integer codes of any other length print nothing.
        default: break;
        }
    } else if (code == 8) {
        // The bits are copied into a float or double by memcpy; 4 bytes use low32, anything else
        // is read as an 8-byte double.
        if (length == 4) {
            float f = 0;
            std::memcpy(&f, &low32, sizeof f);
            Jtdprintf(" %g", static_cast<double>(f));
        } else {
            double d = 0;
            std::memcpy(&d, &v, sizeof d);
            Jtdprintf(" %g", d);
        }
    } else if (code == 10) {
        // Any nonzero value is True, with its number shown.
        if (v) Jtdprintf(" True (%d)", static_cast<int>(v));
        else Jtdprintf(" False");
    } else if (code == 31) {
        Jtdprintf(" 0x%x", low32);
    } else if (code != 0 && code != 1) {
        Jtdprintf("Unknown");
    }
}

// A bitPosition of kAllOnes marks a member that is not a bit field.
bool isBitField(const MemberRecord& m) { return m.bitPosition != kAllOnes; }

// A bit field's bits, read over its whole storage unit (at most 64 bits).
std::uint64_t bitFieldValue(const ValueContext* c, std::size_t at, const MemberRecord& m)
{
    // The unit size comes from the member's type; 0 or more than 8 falls back to 8. Example: unit
    // 4, first byte 0xB4, position 2, length 3: 0xB4 >> 2 = 0x2D, and 0x2D & 7 = 5.
    std::uint32_t unit = m.type ? JtTypeSize(m.type.get()) : 0;
    if (unit == 0 || unit > 8) unit = 8;
    std::uint64_t bits = readValue(c, at, unit);
    bits = m.bitPosition < 64 ? bits >> m.bitPosition : 0;
    // A length of 64 or more takes every bit that is left, without a mask.
    if (m.bitLength <= 0) return 0;
    if (m.bitLength < 64) bits &= (std::uint64_t(1) << m.bitLength) - 1;
    return bits;
}

// Each member by its own kind: bit fields with their bits, the others as their type shows.
void displayStructureValue(const ValueContext* c, std::size_t offset, const TypeNode* node)
{
    for (const MemberRecord& m : node->members) {
        if (dtInterrupted()) return;
        displayMemberLine(valueDepth, m);
        // Member offsets are relative to the structure, so they are added to the structure's own
        // offset in the buffer.
        std::size_t at = offset + m.offset;
        if (isBitField(m)) {
            Jtdprintf(" 0y0x%I64x", bitFieldValue(c, at, m));
        } else if (!m.type) {
            // A member with no type gets only its offset and name line.
            continue;
        } else if (m.typeTag == kStructureTag) {
            Jtdprintf(" %s", m.type->record.udt.name);
            // Nested structures are expanded only while the depth stays below the -r limit. The
            // counter is raised here, and the nested walk lowers it again at its end.
            if (valueDepth < c->limit) {
                ++valueDepth;
                JtDisplayValue(c, at, m.type.get());
            }
        } else {
            JtDisplayValue(c, at, m.type.get());
        }
    }
    // Skipped when an interrupt returns early; the command resets the counters before its next
    // run.
    lower(&valueDepth);
}

void displayStructureType(int limit, const TypeNode* node)
{
    for (const MemberRecord& m : node->members) {
        if (dtInterrupted()) return;
        displayMemberLine(layoutDepth, m);
        if (isBitField(m)) {
            Jtdprintf(" Pos %d, %d Bit(s)", static_cast<int>(m.bitPosition), m.bitLength);
        } else if (!m.type) {
            continue;
        } else if (m.typeTag == kStructureTag) {
            Jtdprintf(" %s", m.type->record.udt.name);
            if (layoutDepth < limit) {
                ++layoutDepth;
                JtDisplayType(limit, m.type.get());
            }
        } else if (m.typeTag == kEnumerationTag) {
            Jtdprintf(" %s", m.type->record.enumeration.name);
            // Enumerators are listed only under the limit, and layoutDepth is not raised for them,
            // so they indent at the member's level.
            if (layoutDepth < limit) JtDisplayType(limit, m.type.get());
        } else {
            JtDisplayType(limit, m.type.get());
        }
    }
    lower(&layoutDepth);
}

}  // namespace

// Prints a type inline after its label and recurses through pointer and array targets; structures
// list their members through displayStructureType.
void JtDisplayType(int limit, const TypeNode* node)
{
    if (!node || dtInterrupted()) return;
    const JtTypeRecord& r = node->record;
    const TypeNode* target = node->target.get();
    switch (r.tag) {
    case kDataTag:
        Jtdprintf("\n");
        if (r.data.dataKind == kConstantKind) Jtdprintf(" %s = %d", r.data.name, r.data.value);
        break;
    case kStructureTag: displayStructureType(limit, node); break;
    case kEnumerationTag:
        for (const EnumeratorRecord& e : node->enumerators)
            Jtdprintf("\n%s  %s = %ld", indent(layoutDepth).c_str(), e.name, e.value);
        break;
    case kPointerTag:
        Jtdprintf(" %s", pointerName(r));
        // A pointer to a structure only names it, and its members are not listed; any other target
        // is described recursively.
        if (target && target->record.tag == kStructureTag) Jtdprintf(" %s", target->record.udt.name);
        else JtDisplayType(limit, target);
        break;
    case kArrayTag:
        // One "[n]" for each dimension, then the element type.
        for (std::uint32_t i = 0; i < r.array.dimensionCount; ++i)
            Jtdprintf(" [%d]", static_cast<int>(r.array.counts[i]));
        if (target && target->record.tag == kStructureTag) Jtdprintf(" %s", target->record.udt.name);
        else JtDisplayType(limit, target);
        break;
    case kBaseTypeTag: Jtdprintf(" %s", baseTypeName(r)); break;
    default: break;
    }
}

// Offsets are relative to the start of context->data; context->address is the target address of
// that buffer's first byte.
void JtDisplayValue(const ValueContext* context, std::size_t offset, const TypeNode* node)
{
    if (!node || dtInterrupted()) return;
    const JtTypeRecord& r = node->record;
    const TypeNode* target = node->target.get();
    switch (r.tag) {
    case kStructureTag: displayStructureValue(context, offset, node); break;
    case kEnumerationTag: {
        // Read as a 4-byte signed value; the first enumerator with an equal value names it.
        auto value = static_cast<std::int32_t>(readValue(context, offset, 4));
        auto e = std::find_if(node->enumerators.begin(), node->enumerators.end(),
                              [&](const EnumeratorRecord& x) { return x.value == value; });
        if (e != node->enumerators.end()) Jtdprintf(" %s", e->name);
        else Jtdprintf(" %d (No matching name)", value);
        break;
    }
    case kPointerTag: {
        // The pointee is named only when it is a base type or a structure.
        Jtdprintf(" (%s", pointerName(r));
        if (target && target->record.tag == kBaseTypeTag) Jtdprintf(" %s", baseTypeName(target->record));
        else if (target && target->record.tag == kStructureTag) Jtdprintf(" %s", target->record.udt.name);
        Jtdprintf(")");
        // Read at the target's pointer width.
        std::uint64_t value = readValue(context, offset, r.pointer.length == 4 ? 4 : 8);
        if (value) Jtdprintf(" 0x%I64X", value);
        else Jtdprintf(" (null)");
        break;
    }
    case kArrayTag: {
        // The array's target address is printed as BasePtr.
        std::uint64_t base = context->address + offset;
        for (std::uint32_t i = 0; i < r.array.dimensionCount; ++i)
            Jtdprintf(" [%d]", static_cast<int>(r.array.counts[i]));
        if (target && target->record.tag == kStructureTag) {
            Jtdprintf(" (%s) ", target->record.udt.name);
            Jtdprintf("(BasePtr: 0x%I64X)", base);
        } else {
            Jtdprintf(" (BasePtr: 0x%I64X)", base);
            // Only the element at offset, the first one, is shown; structure elements show just
            // their name and base.
            JtDisplayValue(context, offset, target);
        }
        break;
    }
    case kBaseTypeTag: displayBaseValue(context, offset, r); break;
    default: break;
    }
}

namespace {

// index -1 means no "[n]" was given; level is the -r limit on the depth of expansion.
struct DtOptions {
    char name[kMaxNameLength + 1] = {};
    long index = -1;
    bool addressKnown = false;
    std::uint64_t address = 0;
    int level = 0;
    bool verbose = false;
};

// False when an entry is refused (the reason printed).
bool readEntries(int count, const DtEntry* entries, DtOptions* o)
{
    // Options that are not known are ignored, and a later entry overrides an earlier one of the
    // same name.
    for (int i = 0; i < count; ++i) {
        const DtEntry& e = entries[i];
        if (std::strcmp(e.name, "-symname") == 0) {
            std::string text(e.value, strnlen(e.value, sizeof e.value));
            std::size_t bracket = text.find('[');
            // "foo[3]" gives name "foo" and index 3. "foo[" and "foo[3" are refused, while "foo[]"
            // passes with index 0 because strtol reads nothing.
            if (bracket != std::string::npos) {
                std::string rest = text.substr(bracket + 1);
                if (rest.empty() || rest.find(']') == std::string::npos) {
                    std::fputs("Couldn't resolve error\n", stdout);
                    consoleWritten();
                    return false;
                }
                o->index = std::strtol(rest.c_str(), nullptr, 10);
                text.resize(bracket);
            }
            std::snprintf(o->name, sizeof o->name, "%s", text.c_str());
        } else if (std::strcmp(e.name, "-address") == 0) {
            if (!parseHexAddress(e.value, &o->address)) {
                std::fputs("\nError: Invalid Address.\n", stdout);
                consoleWritten();
                return false;
            }
            o->addressKnown = true;
        } else if (std::strcmp(e.name, "-r") == 0) {
            // A value that is not a number gives level 0.
            o->level = static_cast<int>(std::strtol(e.value, nullptr, 10));
        } else if (std::strcmp(e.name, "-v") == 0) {
            o->verbose = true;
        }
    }
    return true;
}

void allocationMessage() { jtPrintf(0, "Trelvo: Failed to allocate memory in JtGetSymbolType()"); }

void structureSummary(const JtTypeRecord& r)
{
    Jtdprintf(" Type     : %s\n", r.udt.name);
    Jtdprintf(" Length   : 0x%x bytes\n", static_cast<std::uint32_t>(r.udt.length));
    Jtdprintf(" Elements : %d\n", static_cast<int>(r.udt.memberCount));
}

void displayAtAddress(DtOptions* o, const TypeNode* root)
{
    const JtTypeRecord& r = root->record;
    if (o->verbose) Jtdprintf("\nSymbol Information\n\n");
    std::uint64_t bytes = kNonStructureBytes;
    if (r.tag == kStructureTag) {
        bytes = r.udt.length;
        if (o->verbose) structureSummary(r);
    } else if (o->verbose) {
        Jtdprintf(" Type     :");
        JtDisplayType(o->level, root);
        Jtdprintf("\n");
    }
    // Steps over whole elements: address 0x1000, index 3, a type of 0x18 bytes gives 0x1048. The
    // verbose address below is the stepped one.
    if (o->index >= 0) o->address += static_cast<std::uint64_t>(o->index) * JtTypeSize(root);
    if (o->verbose) {
        Jtdprintf(" Address  : 0x%I64X\n\n", o->address);
        Jtdprintf(" Data\n");
    }
    std::vector<std::uint8_t> data;
    try {
        // A length that does not fit the 32-bit read count is treated as an allocation failure.
        if (bytes > 0xFFFFFFFFu) throw std::bad_alloc();
        data.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        allocationMessage();
        return;
    }
    if (!ExtensionApis.ReadProcessMemory(o->address, data.data(), static_cast<std::uint32_t>(bytes), nullptr)) {
        Jtdprintf("Memory read error @ 0x%I64X\n", o->address);
        return;
    }
    // The -r level also limits how deep the values are printed.
    ValueContext context{o->level, o->address, data.data(), data.size()};
    JtDisplayValue(&context, 0, root);
}

}  // namespace

void JtGetSymbolType(int count, const DtEntry* entries)
{
    // Without a back device the command does nothing.
    if (!backDevice()) return;
    // The counters and the interrupt flag are reset for each command, since an interrupted walk
    // can leave them raised.
    expansionDepth = layoutDepth = valueDepth = 0;
    dtResetInterrupt();
    DtOptions o;
    if (!readEntries(count, entries, &o)) return;

    JtSymbolTypeHandle handle{};
    handle.kind = kLookUpTypeByName;
    std::snprintf(handle.name, sizeof handle.name, "%s", o.name);
    JtSymbolTypeHandle reply{};
    std::uint32_t got =
        sendToBack(jtrace::IOCTL_JTRACE_GET_SYMBOL_TYPE, &handle, sizeof handle, &reply, sizeof reply);
    // An empty reply means the name is unknown; any other size than a full handle is reported only
    // on the debug channel.
    if (got == 0) {
        std::printf("Symbol %s not found.\n", o.name);
        consoleWritten();
        return;
    }
    if (got != sizeof reply) {
        jtPrintf(kDebugTransfer, "JtGetSymbolType: bytesreturned(%d) != %d\n", static_cast<int>(got),
                 static_cast<int>(sizeof handle));
        return;
    }
    handle = reply;
    // The name is terminated here whatever the reply carried.
    handle.name[sizeof handle.name - 1] = '\0';

    auto root = std::make_unique<TypeNode>();
    if (dtInterrupted()) return;
    if (!JtGetSymbolTypeRequest(handle.typeId, &handle, &root->record)) {
        jtPrintf(0, "Trelvo: Failed to get type information.\n");
        return;
    }
    std::uint32_t expandId = handle.typeId;
    if (root->record.tag == kDataTag) {
        const auto& d = root->record.data;
        // A data symbol of an address kind supplies its own address unless -address gave one, and
        // is expanded by its data type. Other data kinds drop any -address, so only the layout is
        // printed.
        if (std::find(std::begin(kAddressKinds), std::end(kAddressKinds), d.dataKind) != std::end(kAddressKinds)) {
            if (!o.addressKnown) o.address = d.address;
            o.addressKnown = true;
            expandId = d.typeId;
        } else {
            o.addressKnown = false;
        }
    }
    // Expands the type into root, passing the -r level.
    if (!JtEnumerateSymbolDetails(expandId, &handle, o.level, root.get())) {
        // A Ctrl-C has said so already.
        if (!dtInterrupted()) jtPrintf(0, "Trelvo: Failed to get type information.\n");
        return;
    }
    // With no address, only the layout is printed, after a summary for verbose structures.
    if (!o.addressKnown) {
        if (root->record.tag == kStructureTag && o.verbose) {
            Jtdprintf("\nSymbol Information\n\n");
            structureSummary(root->record);
        }
        JtDisplayType(o.level, root.get());
        return;
    }
    displayAtAddress(&o, root.get());
}

}  // namespace trelvo
