// The 32-bit-address table form of the fake host.
#include "host_slots.h"

namespace testkit {

extapi::Apis32 FakeHost::table32() {
    return HostSlots<std::uint32_t, msfmt::PointerWidth::Bits32>::table<extapi::Apis32>();
}

}  // namespace testkit
