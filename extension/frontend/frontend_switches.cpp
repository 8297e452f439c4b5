// !crccorrupt, !fedtracking: the front end's two debugging switches, each a BOOL of the storage
// driver, on the rule in switch_rule.h (whose help records serve every flavour).
#include "frontend/switch_rule.h"
#include "frontend/symbol_reads.h"
#include "framework/command.h"
#include "framework/output.h"
#include "framework/target.h"

#include <cstdint>

namespace brendl {
namespace {

void showSwitch(const SwitchRow& s) {
    Record value(4);
    if (!readRecordAtSymbol(s.symbol, 0, "BOOL", value))
        return;
    out(s.stateFormat, value.flag(u32(0)) ? "ENABLED" : "DISABLED");
}

}  // namespace

namespace cmd {

void crccorrupt(const Call& call) { runSwitch(kCrcCorruptSwitch, call.args, showSwitch); }
void fedtracking(const Call& call) { runSwitch(kFedTrackingSwitch, call.args, showSwitch); }

}  // namespace cmd
}  // namespace brendl
