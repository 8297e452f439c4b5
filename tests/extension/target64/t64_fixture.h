// Every test of the 64-bit-target flavour: a fresh fake host with the sample types behind its
// typed-read hook, and a freshly loaded extension.
#pragma once

#include "extension_kit.h"
#include "typed_table.h"

namespace t64test {

using testkit::Field;
using testkit::Type;
using testkit::TypedTable;

// Record types as the target declares them, with the fields the tests read.
inline std::map<std::string, Type> sampleTypes() {
    return {
        {"CM_ENCL_DESC",
         {0x40,
          {{"state", {0x0, 4}},
           {"flags", {0x4, 4}},
           {"encl_type", {0x8, 1}},
           {"fault_symptom", {0xC, 2}},
           {"next", {0x10, 8}},
           {"name", {0x18, 16}}}}},
        {"ADM_DATA", {0x200, {{"raid_group_tabl", {0x100, 8}}, {"glut_tabl", {0x108, 8}}, {"fru_tabl", {0x110, 8}}}}},
        {"CORE_CONFIG_RUNTIME", {84, {}}},
    };
}

class T64Test : public testkit::ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        table.types = sampleTypes();
        table.install();
        reload();  // the load-time reads see the types
        host.clearLogs();
        table.requests.clear();
    }
    void TearDown() override {
        host.typedReads = nullptr;
        ExtensionTest::TearDown();
    }

    TypedTable table;
};

}  // namespace t64test
