// A back device for in-process tests: it records every request and answers through a
// function the test sets.
#pragma once

#include "devices.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace hosttest {

struct Request {
    std::uint32_t code;
    std::vector<std::uint8_t> data;
    std::uint32_t capacity;
};

// Reply bytes are written into reply (capacity bytes); the result is the reply's length.
using Answer = std::function<std::uint32_t(const Request& request, std::uint8_t* reply)>;

class FakeBack {
public:
    FakeBack();  // becomes the back device of the role in force
    ~FakeBack();
    FakeBack(const FakeBack&) = delete;
    FakeBack& operator=(const FakeBack&) = delete;

    std::vector<Request> requests;
    Answer answer;  // unset: every request gets an empty reply

private:
    static std::uint32_t sendRcv(trelvo::DevIntf* device, std::uint32_t code, const void* request,
                                 std::uint32_t requestLength, void* reply, std::uint32_t replyCapacity);
    trelvo::DevIntf device_{};
    trelvo::ConsIntf row_{};
    trelvo::ConsIntf* saved_;
};

}  // namespace hosttest
