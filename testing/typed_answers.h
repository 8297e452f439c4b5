// Typed-read answers for the fake host: IG_IS_PTR64, IG_DUMP_SYMBOL_INFO and IG_GET_TYPE_SIZE
// served from a fixture module's symbol file through the console host's target-side type
// evaluation, the way the console host serves them, with field data read from the fake host's
// memory (physical memory when the record asks for it).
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

// IG_DUMP_SYMBOL_INFO's result when the field was found but its bytes could not be read, as the
// console host answers it.
constexpr std::uint32_t kFieldReadFailed = 30;

// The answers with one rule more: the record form (no field) at an address whose first byte the
// fake host's memory cannot read fails with kFieldReadFailed, as a record the host cannot open.
TypedAnswers failUnreadableRecords(TypedAnswers answers);

}  // namespace testkit
