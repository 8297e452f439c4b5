// The memory manager's records as the 64-bit-target views read them, by type and field name: the
// queue walk every view shares, the field reads, the verbose switch and the line printers.
#pragma once

#include <cstdint>
#include <functional>

namespace brendl::t64::cmm {

constexpr const char* kRoot = "CMM!cmmPools";
constexpr const char* kPools = "CMM_POOLS";
constexpr const char* kPoolQueue = "CMM_POOL_QUEUE";
constexpr const char* kPool = "CMM_POOL_DESCRIPTOR";
constexpr const char* kCommon = "CMM_POOL_COMMON_DESCRIPTOR";
constexpr const char* kSgl = "CMM_SGL";
constexpr const char* kSglQualified = "CMM!CMM_SGL";
constexpr const char* kDescQueue = "CMM_MEMORY_DESCRIPTOR_QUEUE";
constexpr const char* kDesc = "CMM_MEMORY_DESCRIPTOR";
constexpr const char* kClient = "CMM_CLIENT_DESCRIPTOR";
constexpr const char* kRequestQueue = "CMM_REQUEST_QUEUE";
constexpr const char* kRequest = "CMM_REQUEST";
constexpr const char* kPoolLinks = "CMM_POOL_DESCRIPTOR_LINKS";
constexpr const char* kClientLinks = "CMM_CLIENT_DESCRIPTOR_LINKS";
constexpr const char* kDescLinks = "CMM_MEMORY_DESCRIPTOR_LINKS";
constexpr const char* kRequestLinks = "CMM_REQUEST_LINKS";

constexpr std::uint32_t kClientNameBytes = 65;   // the target's clientName
constexpr std::uint32_t kClientNameRoom = 66;    // the copy, always terminated
constexpr std::uint64_t kUnlimited = ~0ull;      // maximumMemory: no limit
constexpr std::uint64_t kFailed = ~0ull;         // cmm_find_desc after a failed read

// A field of the record of type at record into an 8-byte buffer: zero-extended, 0 when the read
// fails. A target field wider than 8 bytes ends the command (CommandAbandoned).
bool readField(std::uint64_t record, const char* type, const char* field, std::uint64_t& value);
// The same; a failure prints "Err reading %s field:%s at %p\n".
bool readFieldOrReport(std::uint64_t record, const char* type, const char* field, std::uint64_t& value);

// The client's name: 65 bytes at the client + offset of clientName, read raw; empty when the read
// fails. False after the offset failure text.
bool readClientName(std::uint64_t client, char (&name)[kClientNameRoom]);
// The same read as a field of the client: false, with the name empty and nothing printed, when the
// offset is missing or the bytes cannot be read whole.
bool readClientNameField(std::uint64_t client, char (&name)[kClientNameRoom]);

// Where an element's own link record lies: the element + offset of field in type, or the
// element itself when type is null.
struct ElementLink {
    const char* type;
    const char* field;
};

// How a walk's link reads are reported: the link address, the field ("nextPtr" or "element"),
// whether it is the first link of the queue; true to go on with 0, false to end the command.
using LinkFailure = std::function<bool(std::uint64_t link, const char* field, bool first)>;
// "Err reading %s field:%s at %p\n" with the link type, the field and the link; the command ends.
LinkFailure endOnLinkFailure(const char* linkType);

enum class WalkEnd {
    done,      // an element of 0, or the walk came back to an element it took
    stopped,   // the visit ended the walk
    failed,    // a link read failed and its report ends the command
    noOffset,  // an offset lookup failed (its text printed)
    cut,       // a break or the spent walk budget: the command ends
};

// What a visit asks of its walk: the next element, an end at once, or an end after the step to
// the next link (whose reads still fail the walk).
enum class Visit { next, stop, last };

// Lists a queue from its first link (whose nextPtr has been read already): element after element
// while the element is not 0, under the walk guard. A link of 0 is read like any other address.
// Offsets are looked up at every step. A visit that gives false ends the walk at once.
WalkEnd walkFrom(std::uint64_t firstLink, const char* linkType, ElementLink own, const LinkFailure& failure,
                 const std::function<Visit(std::uint64_t element)>& visit);
WalkEnd walkFrom(std::uint64_t firstLink, const char* linkType, ElementLink own, const LinkFailure& failure,
                 const std::function<bool(std::uint64_t element)>& visit);
// The same from the head's link record: its nextPtr read first.
WalkEnd walk(std::uint64_t headLink, const char* linkType, ElementLink own, const LinkFailure& failure,
             const std::function<Visit(std::uint64_t element)>& visit);
WalkEnd walk(std::uint64_t headLink, const char* linkType, ElementLink own, const LinkFailure& failure,
             const std::function<bool(std::uint64_t element)>& visit);

// The head link of a queue embedded at offset field of type in record, plus the offset of links in
// queueType; false after the offset failure text.
bool queueHead(std::uint64_t record, const char* type, const char* field, const char* queueType, std::uint64_t& head);

// The first link of the pool queue: "CMM!cmmPools" resolved, its nextPtr read raw. False after the
// root's failure texts.
bool firstPoolLink(std::uint64_t& first);

// True when the second word of the argument text begins with v or V.
bool cmm_verbose_requested(const char* args);

// Whole mebibytes of a byte count.
inline std::uint64_t megabytes(std::uint64_t bytes) { return bytes >> 20; }

}  // namespace brendl::t64::cmm
