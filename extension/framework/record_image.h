// A target record being built on the host: zero bytes of the record's size, fields set by layout,
// then placed into a target's memory. The tests build their targets with it; it mirrors the host
// copies of record.h. A part (an embedded record, a table element) shares the bytes of the record
// it lies in.
#pragma once

#include "framework/record.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace brendl {

class RecordImage {
public:
    explicit RecordImage(std::uint32_t size);

    // The low width bytes of value, little-endian. A field the record lacks is ignored; one
    // beyond the record throws std::out_of_range.
    RecordImage& set(Field field, std::uint64_t value);
    // The text and, when it fits the room, its terminator.
    RecordImage& text(TextField field, std::string_view text);
    RecordImage& bytes(std::uint32_t offset, const void* data, std::size_t size);

    RecordImage part(std::uint32_t offset) const;
    RecordImage element(const Table& table, std::uint32_t index) const;

    // The whole record, from its first byte, at address of anything with put(address, data, size).
    template <class Memory>
    void place(Memory& memory, std::uint64_t address) const {
        memory.put(address, data_->data() + base_, data_->size() - base_);
    }
    const std::vector<std::uint8_t>& data() const { return *data_; }

private:
    RecordImage(std::shared_ptr<std::vector<std::uint8_t>> data, std::uint32_t base) : data_(std::move(data)), base_(base) {}

    std::shared_ptr<std::vector<std::uint8_t>> data_;
    std::uint32_t base_ = 0;
};

}  // namespace brendl
