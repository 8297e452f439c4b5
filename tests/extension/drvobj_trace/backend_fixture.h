// The fixture of the back-end views' tests (lock manager, named pipes, device table, buffer
// manager): the process views' fixture, whose teardown checks that no view wrote target memory,
// with the back end's layouts.
#pragma once

#include "backend_records.h"
#include "process_fixture.h"
#include "raid_records.h"

namespace backendtest {

using namespace processtest;

class BackendViewTest : public ProcessViewTest {
protected:
    const brendl::LockLayouts& LK = D.lock;
    const brendl::NpLayouts& NP = D.np;
    const brendl::DeviceTableLayouts& DV = D.devices;
    const brendl::BmLayouts& BM = D.bm;
};

}  // namespace backendtest
