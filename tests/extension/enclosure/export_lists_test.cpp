// Each 32-bit-target flavour's export list is the newest first-platform flavour's less that
// flavour's rows of the exception table; the table's rows follow the two build switches. The newest
// flavour's commands are held here as one table.
#include "flavours/export_exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

using brendl::Flavour;
using brendl::flavours::kExportExceptions;

// The commands of the newest first-platform flavour, in ascending name order.
const char* const kCommands[] = {
    "aep", "aepaa", "autodiospace", "autowiospace", "bd_bddb", "bd_bdts", "bd_chunk_state", "bd_event_log",
    "bd_freed_bdts", "bd_freed_sub_bdts", "bd_info", "bd_ioctl_log", "bd_ios", "bd_lba", "bd_physical_lba",
    "bd_stats", "bd_zero_map", "bm", "bmcount", "brendl_b264", "ca_cadriver", "ca_caqe", "ca_caqesum",
    "ca_cfind", "ca_cfindall", "ca_csm", "ca_edmsg", "ca_findaddr", "ca_findpagenum", "ca_findpeer", "ca_frag",
    "ca_heap", "ca_heaps", "ca_pgq", "ca_ppg", "ca_prc", "ca_printrcache", "ca_printwcache", "ca_pwc",
    "ca_queuestats", "ca_rcache", "ca_rcacheall", "ca_rcl", "ca_readpde", "ca_rwalklru", "ca_sessionid",
    "ca_setcache", "ca_setwalk", "ca_sgls", "ca_trace", "ca_transector", "ca_unasscache", "ca_waitsgl",
    "ca_waitsgls", "ca_walk_cache_lru", "ca_walk_unit_lru", "ca_walkkey", "ca_wcache", "ca_wcacheall",
    "ca_writepde", "cachecmds", "cachehw", "caheaps", "caqe", "caqesum", "cawaitsgls", "cedmsg", "cldtable",
    "cldts", "cldub", "clk", "clkevent", "cm_localstate", "cm_rg_busy_log", "cmbeenviron", "cmbefltrecovery",
    "cmbesfpinfo", "cmdbaction", "cmdbop", "cmdbte", "cmdeadscnt", "cmdiplexpipedata", "cmencldesc",
    "cmenclflt", "cmenvironlocal", "cmglobalplatformlimits", "cmicmb", "cmicmbctl", "cmimdb", "cmipib",
    "cmiqueues", "cmirb", "cmirequests", "cmistats", "cmlccdebugdata", "cmlccenclstats", "cmlccreaddata",
    "cmlccspstats", "cmlccwritedata", "cmloopmapinfo", "cmm", "cmm_client", "cmm_find_addr", "cmm_pool",
    "cmpbinfo", "cmrbq", "cmrequest", "cmrequests", "cmrgq", "cmrq", "cmxpedesc", "cmxpeflt", "crccorrupt",
    "csm", "dd64", "ddrb", "dev", "devdrv", "devstack", "dh", "dh_free_queue", "dh_free_scbs", "dh_ios",
    "diospace", "diplex_initiated_msg_q", "dphysical", "drt", "ed_event_q", "emem", "emm", "emm_list",
    "fabortmsg", "fabortmsgs", "fabortstats", "fcaibfordevice", "fcaibreqexch", "fcddblist", "fcddblog",
    "fcddbshow", "fcdumplmlog", "fcframesforid", "fcframesforoxid", "fcgetgdb", "fcgetgidinfo",
    "fcgetoswdeviceentry", "fcitr", "fcocmforxid", "fcsfpshow", "fcsfpstatus", "fctachfmstatus", "fctcberrors",
    "fctcbfordevice", "fctcbforoxid", "fctcbpendingfreeze", "fcturnofftx", "fcturnontx", "features",
    "fed_fedts", "fedtracking", "findbmreq", "findbmreqinuse", "findbmreqnext", "findmcb", "findmcbnext",
    "findmcbrangenext", "firp", "flushes", "freehiqe", "freemsgs", "fru", "frusig", "frutbl", "genpool",
    "genqueue", "genreq", "getlog", "getprominfo", "help", "hiqe", "hostcmds", "hproc", "hptl_driver",
    "hptl_instance", "hptl_show", "iopb", "jdefault", "jselect", "jtail", "jtrace", "jtstats",
    "lcc_complete_req_q", "lccmcdownloadfsm", "lccmcupdatefsm", "lccrbq", "lda", "lgSystemLog", "lgactive",
    "lghash", "lglocjtrace", "lgminordevicetable", "lgqe_parse", "lgqe_parse_bmR", "lgsegsmaps", "lgshowmap",
    "lgshowsegment", "lgtrace", "lgunitactive", "lustat", "monitor", "msgfind", "msgs", "newglut", "nlmlock",
    "nlmlockq", "np", "ntbeactivescbs", "ntbedonescbs", "ntbeports", "ntbescb", "ntbestats", "ntfe_dmarg",
    "ntfe_dmirp", "ntfe_dmrq", "ntfedca", "ntfedcapool", "ntfedcarequest", "ntfelu", "ntfestats", "nv_active",
    "nv_stats", "odbsactivefruioreq", "odbsactiveset", "odbsactivesubioreq", "odbsbusyqueue", "odbsddedata",
    "odbsfruinfo", "odbsinfo", "pmsg", "prc", "printpeerwcache", "pwc", "raid_disk_rgdb", "raid_error_tracing",
    "raid_free_iots", "raid_free_mirror_iots", "raid_freed_list", "raid_gen_checksum", "raid_ioctl_log",
    "raid_ios", "raid_iots", "raid_ldb", "raid_lookup", "raid_lun_ios", "raid_lun_reserved_lunts",
    "raid_lun_stats", "raid_mirror_rgdb", "raid_print_freed_fruts", "raid_print_freed_siots",
    "raid_print_rderr", "raid_print_schedule_db", "raid_print_schedule_gb", "raid_print_sector",
    "raid_print_sgs", "raid_print_xor_epu_tracing", "raid_rgdb", "raid_schedule", "raid_siots", "raid_spares",
    "rbreq", "rbte", "redirect", "remap_database", "rgroup", "rl_log", "rl_log_ts", "rl_prob_fru_ts",
    "rl_queue", "scbd", "setpanic", "sfecmdq", "sfeexecq", "sfeluninfo", "spsinfo", "spstat", "syscong",
    "timestamp", "trc", "trelvo_test", "vpsniff", "vpstat", "what", "wiospace", "wphysical", "xddata", "xdts",
    "xpereaddata", "xpewritedata",
};

// Exports each list holds besides the command names.
const char* const kEntryPoints[] = {"WinDbgExtensionDllInit", "CheckVersion", "ExtensionApiVersion"};

// The names of a list, without comments and blank lines.
std::set<std::string> exportList(const char* flavour) {
    // Opens <flavour>.exports in BRENDL_FLAVOURS_DIR; a missing file is reported and yields an
    // empty set, so the checks after it fail too.
    std::ifstream in(std::string(BRENDL_FLAVOURS_DIR) + "/" + flavour + ".exports");
    EXPECT_TRUE(in) << flavour;
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        // Trims leading spaces and tabs and trailing spaces, tabs and carriage returns; a blank
        // line ends empty, since erasing from npos clears it and find_last_not_of then gives npos,
        // which plus one is 0.
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        // Only whole-line comments starting with # are skipped; text after a name on the same line
        // stays part of it.
        if (!line.empty() && line[0] != '#')
            names.insert(line);
    }
    return names;
}

std::set<std::string> lackedBy(Flavour f) {
    // Collects the commands of every exception row whose mask includes the flavour's bit.
    std::set<std::string> names;
    for (const auto& row : kExportExceptions)
        if (row.lackedBy & brendl::flavourBit(f))
            names.insert(row.command);
    return names;
}

TEST(ExportLists, EachIsTheNewestListLessItsExceptions) {
    // n1's list is the baseline, so its entry points and lower-case names carry over; each other
    // list must match it less the flavour's exceptions both ways, so an extra name and a missing
    // one are both reported.
    const std::set<std::string> newest = exportList("n1");
    ASSERT_FALSE(newest.empty());
    EXPECT_TRUE(lackedBy(Flavour::n1).empty()) << "the newest flavour lacks nothing of its own list";
    const struct {
        Flavour flavour;
        const char* name;
    } flavours[] = {{Flavour::o1, "o1"}, {Flavour::n2, "n2"}, {Flavour::o2, "o2"}};
    for (const auto& f : flavours) {
        SCOPED_TRACE(f.name);
        std::set<std::string> want = newest;
        for (const std::string& name : lackedBy(f.flavour))
            want.erase(name);
        std::set<std::string> listed = exportList(f.name);
        for (const std::string& name : listed)
            EXPECT_TRUE(want.count(name)) << name << " is listed but not in n1.exports or is an exception";
        for (const std::string& name : want)
            EXPECT_TRUE(listed.count(name)) << name << " of n1.exports is missing";
    }
}

// The flavour both switches select lacks what either switch takes away, and nothing else.
TEST(ExportLists, TheOlderSecondPlatformLacksWhatEitherSwitchTakes) {
    // o2 must lack exactly the union of o1's and n2's exceptions; with the counts of
    // EachHoldsItsCommandsAndTheEntryPoints, 12 for o1 and 10 for n2 against 21 for o2, the two
    // sets share one command.
    std::set<std::string> either = lackedBy(Flavour::o1);
    std::set<std::string> second = lackedBy(Flavour::n2);
    either.insert(second.begin(), second.end());
    EXPECT_EQ(lackedBy(Flavour::o2), either);
}

TEST(ExportLists, EachExceptionIsNamedOnce) {
    // Each row names a distinct command, is lacked by at least one flavour and sets no bit outside
    // kEitherSwitch.
    std::set<std::string> seen;
    for (const auto& row : kExportExceptions) {
        EXPECT_TRUE(seen.insert(row.command).second) << row.command;
        EXPECT_NE(row.lackedBy, 0) << row.command;
        EXPECT_EQ(row.lackedBy & ~brendl::kEitherSwitch, 0) << row.command << " is lacked by the newest flavour";
    }
}

// The host calls the export named like the lower-cased command word, so a mixed-case command is
// exported under that name too.
std::set<std::string> lowerCaseNames(const std::set<std::string>& commands) {
    std::set<std::string> names;
    for (const std::string& name : commands) {
        std::string lower = name;
        // The unsigned char parameter keeps tolower's argument in range for any byte.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // Only names that change are returned, so lgSystemLog adds lgsystemlog while an all-lower
        // name adds nothing.
        if (lower != name)
            names.insert(lower);
    }
    return names;
}

TEST(ExportLists, TheCommandTableHoldsEachCommandOnceInNameOrder) {
    // The comparison is byte order, so an uppercase letter sorts before any lowercase one:
    // lgSystemLog comes before lgactive. A set as large as the array rules out duplicates, and
    // each exception must name a command of the table exactly once.
    EXPECT_TRUE(std::is_sorted(std::begin(kCommands), std::end(kCommands),
                               [](const char* a, const char* b) { return std::string(a) < b; }));
    EXPECT_EQ(std::set<std::string>(std::begin(kCommands), std::end(kCommands)).size(), std::size(kCommands));
    for (const auto& row : kExportExceptions)
        EXPECT_EQ(std::count(std::begin(kCommands), std::end(kCommands), std::string(row.command)), 1) << row.command;
}

// Each list holds the flavour's commands (the table less its exceptions), their lower-cased names
// and the three entry points, and nothing else: 297 commands in the newest flavour.
TEST(ExportLists, EachHoldsItsCommandsAndTheEntryPoints) {
    // n1 lacks nothing, so 297 is the size the table must have; the other counts are 297 less 12,
    // 10 and 21 exceptions.
    const struct {
        Flavour flavour;
        const char* name;
        std::size_t commands;
    } flavours[] = {{Flavour::n1, "n1", 297}, {Flavour::o1, "o1", 285}, {Flavour::n2, "n2", 287}, {Flavour::o2, "o2", 276}};
    for (const auto& f : flavours) {
        SCOPED_TRACE(f.name);
        // The expected commands come from the table rather than from n1.exports, so a table that
        // no longer matches the lists fails here.
        std::set<std::string> commands(std::begin(kCommands), std::end(kCommands));
        for (const std::string& name : lackedBy(f.flavour))
            commands.erase(name);
        EXPECT_EQ(commands.size(), f.commands);
        std::set<std::string> want = commands;
        std::set<std::string> aliases = lowerCaseNames(commands);
        want.insert(aliases.begin(), aliases.end());
        // Each list must be the commands plus their lower-case aliases plus the three entry
        // points, compared both ways.
        want.insert(std::begin(kEntryPoints), std::end(kEntryPoints));
        std::set<std::string> listed = exportList(f.name);
        for (const std::string& name : listed)
            EXPECT_TRUE(want.count(name)) << name << " is listed but is no command of the flavour";
        for (const std::string& name : want)
            EXPECT_TRUE(listed.count(name)) << name << " is missing from the list";
    }
}

}  // namespace
