// The 64-bit-address table form of the fake host.
#include "host_slots.h"

namespace testkit {

extapi::Apis64 FakeHost::table64() {
    return HostSlots<std::uint64_t, msfmt::PointerWidth::Bits64>::table<extapi::Apis64>();
}

}  // namespace testkit
