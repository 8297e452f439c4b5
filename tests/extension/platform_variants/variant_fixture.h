// Runs a fixture of the 32-bit-target views under one flavour: its records are built by that
// flavour's layouts from construction on, and its commands run under that flavour's profile.
#pragma once

#include "framework/profile.h"

namespace varianttest {

// Chooses the profile before the fixture's members are built.
struct ChosenProfile {
    explicit ChosenProfile(const brendl::Profile* p) { brendl::useProfile(p); }
};

template <class Base, const brendl::Profile* P>
class Under : private ChosenProfile, public Base {
public:
    Under() : ChosenProfile(P) {}

protected:
    // A load starts from the library's own profile; the test goes on under P.
    void SetUp() override {
        Base::SetUp();
        brendl::useProfile(P);
    }
};

}  // namespace varianttest
