/*
 * Reads the memory manager's records by type and field name through the host's symbol lookups, and
 * walks the queues that chain them. A walk starts from a head link record: its nextPtr gives the
 * first link, each link's element gives a record, and that record's own link record gives the next
 * link. The own link record is found at an offset looked up at every step. The walk ends on an
 * element of 0, when the visit asks, or when the walk guard refuses an element. Each failed link
 * read goes to a LinkFailure callback, which decides whether the walk goes on with 0; queueHead
 * and firstPoolLink compute the addresses walks start from.
 */
#include "target64/cmm/cmm64.h"

#include "framework/host.h"
#include "framework/output.h"
#include "framework/walk.h"
#include "target64/typed_read.h"

#include <cstring>
#include <string>

namespace brendl::t64::cmm {

bool readField(std::uint64_t record, const char* type, const char* field, std::uint64_t& value) {
    // The value is cleared before the read and again after a failure, so a failed read always
    // leaves 0 behind.
    value = 0;
    if (GetFieldData(record, type, field, sizeof value, &value) == 0)
        return true;
    value = 0;
    return false;
}

bool readFieldOrReport(std::uint64_t record, const char* type, const char* field, std::uint64_t& value) {
    if (readField(record, type, field, value))
        return true;
    printFieldDataFailure(type, field, record);
    return false;
}

namespace {

// Looks up field's offset in type as 32 bits and widens it; on failure the offset text is printed
// and offset is left untouched.
bool offsetOf(const char* type, const char* field, std::uint64_t& offset) {
    std::uint32_t value = 0;
    if (GetFieldOffset(type, field, &value) != 0) {
        printFieldOffsetFailure(field, type);
        return false;
    }
    offset = value;
    return true;
}

}  // namespace

namespace {

// The 65 name bytes at the client + offset; false, with the name empty, when they cannot be read whole.
bool readNameAt(std::uint64_t client, std::uint64_t offset, char (&name)[kClientNameRoom]) {
    // Cleared first so the name is empty whatever the read leaves behind when it fails.
    std::memset(name, 0, sizeof name);
    std::uint32_t done = 0;
    if (host::readMemory(client + offset, name, kClientNameBytes, &done) && done == kClientNameBytes) {
        // The 66th byte lies past the 65 that were read, so the copy ends even when the target's
        // 65 bytes hold no terminator.
        name[kClientNameRoom - 1] = '\0';
        return true;
    }
    // Cleared again because a short read may have filled part of the buffer.
    std::memset(name, 0, sizeof name);
    return false;
}

}  // namespace

bool readClientName(std::uint64_t client, char (&name)[kClientNameRoom]) {
    std::memset(name, 0, sizeof name);
    std::uint64_t offset = 0;
    if (!offsetOf(kClient, "clientName", offset))
        return false;
    // The read's result is ignored: true only means the offset was found, and a name that cannot
    // be read comes back empty.
    readNameAt(client, offset, name);
    return true;
}

bool readClientNameField(std::uint64_t client, char (&name)[kClientNameRoom]) {
    std::memset(name, 0, sizeof name);
    std::uint32_t offset = 0;
    // Unlike readClientName, the offset is looked up without printing its failure text.
    return GetFieldOffset(kClient, "clientName", &offset) == 0 && readNameAt(client, offset, name);
}

LinkFailure endOnLinkFailure(const char* linkType) {
    // Only the pointer to the link type is captured, so that text must outlive the callback; the
    // first flag is not used.
    return [linkType](std::uint64_t link, const char* field, bool) {
        printFieldDataFailure(linkType, field, link);
        return false;
    };
}

namespace {

// A link field; false when its report ends the command, else value (0 after a failure).
bool linkField(std::uint64_t link, const char* linkType, const char* field, bool first, const LinkFailure& failure,
               std::uint64_t& value) {
    if (readField(link, linkType, field, value))
        return true;
    // Set again so a callback that chooses to go on always proceeds with 0; for example, a failed
    // nextPtr continues at link 0, whose element read then fails and leaves element 0, ending the
    // loop.
    value = 0;
    return failure(link, field, first);
}

}  // namespace

WalkEnd walkFrom(std::uint64_t firstLink, const char* linkType, ElementLink own, const LinkFailure& failure,
                 const std::function<Visit(std::uint64_t element)>& visit) {
    // A link of 0 is read like any other: its element read fails at the field's address.
    std::uint64_t link = firstLink;
    std::uint64_t element = 0;
    // The first link's element read is flagged first, so callbacks can word the queue's opening
    // failure apart from later ones.
    if (!linkField(link, linkType, "element", true, failure, element))
        return WalkEnd::failed;
    WalkGuard guard;
    while (element != 0) {
        // Each element is shown to the guard before it is visited; when it refuses, commandOver
        // picks cut (a break or spent budget) over done (an element seen before).
        if (!guard.next(element))
            return guard.commandOver() ? WalkEnd::cut : WalkEnd::done;
        Visit asked = visit(element);
        if (asked == Visit::stop)
            return WalkEnd::stopped;
        std::uint64_t ownLink = element;
        // With own.type null the element's address is its own link record, as in the summary
        // walks; otherwise, e.g., an element at 0x1000 with its link field at 0x10 has its nextPtr
        // read at 0x1010.
        if (own.type != nullptr) {
            std::uint64_t offset = 0;
            if (!offsetOf(own.type, own.field, offset))
                return WalkEnd::noOffset;
            ownLink += offset;
        }
        // Both reads of the step come before a last request is honoured, so a visit asking last
        // still has these reads fail the walk.
        if (!linkField(ownLink, linkType, "nextPtr", false, failure, link) ||
            !linkField(link, linkType, "element", false, failure, element))
            return WalkEnd::failed;
        if (asked == Visit::last)
            return WalkEnd::stopped;
    }
    return WalkEnd::done;
}

WalkEnd walkFrom(std::uint64_t firstLink, const char* linkType, ElementLink own, const LinkFailure& failure,
                 const std::function<bool(std::uint64_t element)>& visit) {
    // true maps to Visit::next, false to Visit::stop; the lambda refers to visit only for the
    // length of this call.
    return walkFrom(firstLink, linkType, own, failure,
                    [&](std::uint64_t element) { return visit(element) ? Visit::next : Visit::stop; });
}

WalkEnd walk(std::uint64_t headLink, const char* linkType, ElementLink own, const LinkFailure& failure,
             const std::function<Visit(std::uint64_t element)>& visit) {
    std::uint64_t first = 0;
    // The head's nextPtr is flagged first as well, so a walk from a head has two reads that count
    // as the queue's first.
    if (!linkField(headLink, linkType, "nextPtr", true, failure, first))
        return WalkEnd::failed;
    return walkFrom(first, linkType, own, failure, visit);
}

WalkEnd walk(std::uint64_t headLink, const char* linkType, ElementLink own, const LinkFailure& failure,
             const std::function<bool(std::uint64_t element)>& visit) {
    return walk(headLink, linkType, own, failure,
                [&](std::uint64_t element) { return visit(element) ? Visit::next : Visit::stop; });
}

bool queueHead(std::uint64_t record, const char* type, const char* field, const char* queueType, std::uint64_t& head) {
    std::uint64_t queue = 0;
    std::uint64_t links = 0;
    if (!offsetOf(type, field, queue) || !offsetOf(queueType, "links", links))
        return false;
    // For example, a queue field at 0x40 in type and links at 0x8 in queueType give record + 0x48;
    // nothing is read from the target.
    head = record + queue + links;
    return true;
}

bool firstPoolLink(std::uint64_t& first) {
    std::uint64_t root = host::getExpression(kRoot);
    if (root == 0) {
        out("GetExpression(%s) failed.\n", kRoot);
        return false;
    }
    std::uint64_t head = 0;
    std::uint64_t next = 0;
    // The pool queue's head lies inside the root: the inuse field of CMM_POOLS plus the links
    // field of CMM_POOL_QUEUE.
    if (!queueHead(root, kPools, "inuse", kPoolQueue, head) || !offsetOf(kPoolLinks, "nextPtr", next))
        return false;
    std::uint32_t done = 0;
    first = 0;
    // Eight bytes are read raw at head plus nextPtr's offset, and first stays 0 on failure; the
    // text names the root symbol but gives the address of this read.
    if (!host::readMemory(head + next, &first, sizeof first, &done) || done != sizeof first) {
        out("Read %s @ 0x%p failed.\n", kRoot, head + next);
        return false;
    }
    return true;
}

bool cmm_verbose_requested(const char* args) {
    if (args == nullptr)
        return false;
    // At most 1023 characters are looked at.
    std::string text(args, strnlen(args, 1023));
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    // Only space and tab separate words. With a leading blank the first word is empty, so " v"
    // counts as verbose while " 1234 v" does not; "1234 verbose" gives true, "1234verbose" false.
    while (i < text.size() && !blank(text[i]))
        ++i;
    while (i < text.size() && blank(text[i]))
        ++i;
    return i < text.size() && (text[i] == 'v' || text[i] == 'V');
}

}  // namespace brendl::t64::cmm
