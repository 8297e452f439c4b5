/*
 * Stands in for the back device of the role in force: the constructor saves trelvo::cons_p and
 * points it at a row holding the fake device, and the destructor restores it.
 */
#include "fake_back.h"

#include <cstring>

namespace hosttest {
namespace {

FakeBack* current = nullptr;

}  // namespace

FakeBack::FakeBack() : saved_(trelvo::cons_p)
{
    std::strcpy(device_.name, "Fake");
    device_.sendRcv = sendRcv;
    device_.hDevice = -1;
    row_.consType = 0;
    row_.back = &device_;
    trelvo::cons_p = &row_;
    current = this;
}

FakeBack::~FakeBack()
{
    trelvo::cons_p = saved_;
    current = nullptr;
}

// Static, so it reaches the live instance through current; every request is recorded before answer
// is consulted.
std::uint32_t FakeBack::sendRcv(trelvo::DevIntf*, std::uint32_t code, const void* request,
                                std::uint32_t requestLength, void* reply, std::uint32_t replyCapacity)
{
    const auto* bytes = static_cast<const std::uint8_t*>(request);
    current->requests.push_back({code, {bytes, bytes + requestLength}, replyCapacity});
    if (!current->answer) return 0;
    return current->answer(current->requests.back(), static_cast<std::uint8_t*>(reply));
}

}  // namespace hosttest
