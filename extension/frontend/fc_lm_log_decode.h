// The Fibre Channel link manager's event log as the port driver keeps it in its port record: the
// event names and the decoder of a copy of the log. They read no record, so the 64-bit-target
// views share them.
#pragma once

#include <cstdint>
#include <span>

namespace brendl {

// The log: an initial half decoded from its start and a recent half kept as a ring.
constexpr std::uint32_t kFcLmLogBytes = 8192;
constexpr std::uint32_t kFcLmLogRecentStart = 4096;
// The longest entry (13 bytes) reaches 12 bytes past the log's last byte; the work area repeats
// that many bytes of the log's start behind its end.
constexpr std::uint32_t kFcLmLogOverrun = 12;
// The recent walk decodes no more entries than the ring has bytes.
constexpr std::uint32_t kFcLmLogRecentEntries = 4096;
constexpr std::uint32_t kFcLmLogEventNames = 256;

// The text of an event code (0-255); codes without one read "NO LOG ENTRY".
const char* fc_lm_log_event_name(std::uint8_t code);

// Bytes an entry of this code takes, its code byte included.
std::uint32_t fc_lm_log_entry_length(std::uint8_t code);

// Decodes the log copy (kFcLmLogBytes) from "Transitioning ..." on: the initial half from its
// start, then the recent ring once round from logIndex. An index outside the recent half decodes
// no recent entry.
void fc_lm_log_print(std::span<const std::uint8_t, kFcLmLogBytes> log, std::uint32_t logIndex);

}  // namespace brendl
