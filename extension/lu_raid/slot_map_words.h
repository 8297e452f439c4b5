// What the drive-slot map of !spstat prints in every flavour: a slot's state label, an
// enclosure's fan and power-supply texts, and the heading lines. They read nothing of the target.
#pragma once

#include <cstdint>
#include <functional>

namespace brendl {

// The label of a slot's display-state code: the exact codes first, then the bits in their order.
// An enabled drive reads "DFR" when defragmenting() says one of its groups is defragmenting; it is
// asked only then.
const char* slot_state_label(std::uint32_t code, const std::function<bool()>& defragmenting);

// Fan A and fan B of an enclosure from its supplies' presence and its single and multiple fan
// faults; an absent supply's fan reads "--".
struct EnclFanTexts {
    const char* a;
    const char* b;
};
EnclFanTexts encl_fan_texts(bool presentA, bool presentB, bool singleA, bool singleB, bool multA, bool multB);
// "--" for an absent supply, "FLT" for a faulted, shut down or overheated one, else "OK".
const char* encl_ps_text(bool present, bool faulted);

// An enclosure's type in the map's heading: "VDX2", "VDX2-ATA", "VDX2S", "VDX4S" or
// "Unknown Encl type".
const char* spstat_encl_type_text(std::uint32_t type);

// The column heading of the map.
void print_slot_map_columns();
// The two heading lines of an enclosure, up to the slot lines.
struct EnclHeading {
    const char* typeName;
    std::uint32_t number, position;
    const char* state;
    const char* fault;
    std::uint32_t psCount;  // texts in ps (at most 2 printed)
    const char* const* ps;
    std::uint32_t fanCount;  // texts in fans (at most 2 printed)
    const char* const* fans;
    std::uint32_t speed;
};
void print_encl_heading(const EnclHeading& h);

}  // namespace brendl
