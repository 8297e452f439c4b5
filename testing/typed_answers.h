// Typed-read answers for the fake host: IG_IS_PTR64, IG_DUMP_SYMBOL_INFO and IG_GET_TYPE_SIZE
// answered by the console host's own Ioctl requests, from a fixture module's symbol file through
// the trace device's serve side, with record and field bytes read from the fake host's memory
// (physical memory when the record asks for it). Only the memory is the kit's own: whatever the
// host answers, failures included, the kit answers.
//
//     testkit::fakeHost().typedReads = testkit::makeTypedAnswers(FIXTURE_DIR "/x64", "veridador");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

using TypedAnswers = std::function<std::uint32_t(std::uint16_t request, void* data, std::uint32_t size)>;

// Empties the target side's symbol-file cache and loads <module>.sys (or .dbg, .exe, .dll)
// from the folder; the answers load it again whenever it has left the cache. Type names are
// bare ("PORT_INFO") or module-qualified ("veridador!PORT_INFO").
TypedAnswers makeTypedAnswers(const std::string& moduleFolder, const std::string& module);
// The same over several modules, each given by its image path (<folder>/<module>.sys): a bare
// type name is looked for in all of them, "cmm!POOL" (any case) in that one.
TypedAnswers makeTypedAnswers(const std::vector<std::string>& images);

// IG_DUMP_SYMBOL_INFO's result when a record or field was found but its bytes could not be read,
// as the console host answers it: a record (GetShortField's record form) whose first byte cannot
// be read does not open.
constexpr std::uint32_t kFieldReadFailed = 30;

// The answers with field missing from the types: every IG_DUMP_SYMBOL_INFO request of that one
// field (its offset or its value, in any type) fails with kFieldReadFailed.
TypedAnswers withoutField(TypedAnswers answers, std::string field);
// The answers with type missing from the symbols: its size is 0, and every IG_DUMP_SYMBOL_INFO
// request that names it fails with kFieldReadFailed.
TypedAnswers withoutType(TypedAnswers answers, std::string type);
// answers, except that the typed requests of one kind (the field options: offset, data or record
// field) that name field of type fail with kFieldReadFailed.
TypedAnswers failingField(TypedAnswers answers, const std::string& type, const std::string& field,
                          std::uint32_t options);

}  // namespace testkit
