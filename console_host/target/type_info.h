// The type requests answered by the instance that owns the target, from the symbol handlers of
// the symbol-file cache (symbol_eval.h). Each takes the request bytes as they arrived, checks
// them, and returns 0 with the reply filled in or a JtStatus with the reply left zero.
#pragma once

#include "target/symbol_eval.h"
#include "target/type_records.h"

#include <cstddef>
#include <cstdint>

namespace trelvo {

// IOCTL_JTRACE_GET_TYPE_SIZE: text is the type name with its NUL within length bytes; a text
// holding "*" asks for the pointer size (the size of ULONG_PTR).
std::uint32_t JtGetTypeSize_serve(const char* text, std::size_t length, std::uint32_t* size);

// IOCTL_JTRACE_DUMP_SYMBOL_INFO: request is a JtFieldRequest of length bytes. By its field
// options: 0x1028 field address and size, 0x1008 field offset and size, 0x8 field address and
// size (a field count of 0 only checks the type). A missing member is kJtNotFound.
std::uint32_t JtDumpSymbolInfo_serve(const void* request, std::size_t length, JtFieldReply* reply);

// IOCTL_JTRACE_GET_SYMBOL_TYPE: request is a JtSymbolTypeHandle of length bytes. Kind 0 looks
// up a type or a global variable by name and fills a JtSymbolTypeHandle (160 bytes), kind 1 a
// JtTypeRecord (408 bytes) into reply, which holds capacity bytes; *byteCount is the reply's
// length, 0 on failure.
std::uint32_t JtGetSymbolType_serve(const void* request, std::size_t length, void* reply, std::size_t capacity,
                                    std::uint32_t* byteCount);

}  // namespace trelvo
