// Each built library as a host binds it: loaded by file, entry points by name, its table form,
// its version record, and exactly the exports of its flavour's list.
#include "extapi/extapi.h"
#include "msfmt/msfmt.h"
#include "regex_text.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Flavour {
    const char* name;
    int form;  // 32 or 64
};

void PrintTo(const Flavour& f, std::ostream* os) { *os << f.name; }

// The little host: output capture, a scripted break, no symbols, every read failing except that
// the array driver's pointer symbol resolves.
struct Host {
    std::string output;
    int breakAtPoll = -1;
    int polls = 0;
} host;

constexpr std::uint64_t kAdmPointer = 0xF1000000;

void output32(const char* format, ...) {
    va_list args;
    va_start(args, format);
    host.output += msfmt::vformatString(format, args, {msfmt::PointerWidth::Bits32});
    va_end(args);
}
void output64(const char* format, ...) {
    va_list args;
    va_start(args, format);
    host.output += msfmt::vformatString(format, args, {msfmt::PointerWidth::Bits64});
    va_end(args);
}
std::uint64_t expression(const char* text) { return std::strcmp(text, "VERIDADOR!adm_data_ptr") == 0 ? kAdmPointer : 0; }
std::uint32_t checkControlC() { return ++host.polls == host.breakAtPoll ? 1 : 0; }

extapi::Apis32 table32() {
    extapi::Apis32 t{};
    t.size = sizeof t;
    t.Output = output32;
    t.GetExpression = [](const char* e) { return static_cast<std::uint32_t>(expression(e)); };
    t.GetSymbol = [](std::uint32_t, char*, std::uint32_t*) {};
    t.CheckControlC = checkControlC;
    t.ReadProcessMemory = [](std::uint32_t, void*, std::uint32_t, std::uint32_t*) -> std::uint32_t { return 0; };
    t.WriteProcessMemory = [](std::uint32_t, const void*, std::uint32_t, std::uint32_t*) -> std::uint32_t { return 0; };
    t.Ioctl = [](std::uint16_t, void*, std::uint32_t) -> std::uint32_t { return 0; };
    return t;
}

extapi::Apis64 table64() {
    extapi::Apis64 t{};
    t.size = sizeof t;
    t.Output = output64;
    t.GetExpression = expression;
    t.GetSymbol = [](std::uint64_t, char*, std::uint64_t*) {};
    t.CheckControlC = checkControlC;
    t.ReadProcessMemory = [](std::uint64_t, void*, std::uint32_t, std::uint32_t*) -> std::uint32_t { return 0; };
    t.WriteProcessMemory = [](std::uint64_t, const void*, std::uint32_t, std::uint32_t*) -> std::uint32_t { return 0; };
    t.Ioctl = [](std::uint16_t, void*, std::uint32_t) -> std::uint32_t { return 0; };
    return t;
}

std::string libraryPath(const Flavour& f) { return std::string(BRENDL_LIBRARY_DIR) + "/libbrendl_" + f.name + ".so"; }

// The names of the export list, without comments and blank lines.
std::set<std::string> exportList(const Flavour& f) {
    std::ifstream in(std::string(BRENDL_FLAVOURS_DIR) + "/" + f.name + ".exports");
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (!line.empty() && line[0] != '#')
            names.insert(line);
    }
    return names;
}

// The defined symbols of one symbol table (SHT_DYNSYM or SHT_SYMTAB) that keep says to keep.
template <class Keep>
std::set<std::string> definedSymbols(const std::string& path, std::uint32_t tableType, Keep keep) {
    // Read in one piece: a byte at a time took seconds for each library in the sanitized build.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<char> file(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(file.data(), static_cast<std::streamsize>(file.size()));
    std::set<std::string> names;
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr table = section(i);
        if (table.sh_type != tableType)
            continue;
        Elf64_Shdr strings = section(table.sh_link);
        for (std::size_t k = 0; k < table.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + table.sh_offset + k * sizeof sym, sizeof sym);
            if (sym.st_shndx != SHN_UNDEF)
                keep(sym, std::string(file.data() + strings.sh_offset + sym.st_name), names);
        }
    }
    return names;
}

// What nm -D --defined-only lists: the defined global and weak symbols of the dynamic table.
std::set<std::string> definedDynamicSymbols(const std::string& path) {
    return definedSymbols(path, SHT_DYNSYM, [](const Elf64_Sym& sym, std::string name, std::set<std::string>& names) {
        int binding = ELF64_ST_BIND(sym.st_info);
        if ((binding == STB_GLOBAL || binding == STB_WEAK) && ELF64_ST_TYPE(sym.st_info) != STT_SECTION)
            names.insert(std::move(name));
    });
}

// The command functions (brendl::cmd::<name>(const Call&)) that the library's own symbol table
// holds, exported or hidden: what the library defines, whether or not its list names it.
std::set<std::string> definedCommands(const std::string& path) {
    static const testkit::Regex command(R"(_ZN6brendl3cmd([0-9]+)([A-Za-z_][A-Za-z0-9_]*)ERKNS_4CallE)");
    return definedSymbols(path, SHT_SYMTAB, [](const Elf64_Sym& sym, const std::string& name, std::set<std::string>& names) {
        testkit::RegexMatch m;
        if (ELF64_ST_TYPE(sym.st_info) == STT_FUNC && command.match(name, &m) && std::stoul(m[1]) == m[2].size())
            names.insert(m[2]);
    });
}

// The commands of a list: its names without the three entry points.
std::set<std::string> listedCommands(const Flavour& f) {
    std::set<std::string> names = exportList(f);
    for (const char* entry : {"WinDbgExtensionDllInit", "CheckVersion", "ExtensionApiVersion"})
        names.erase(entry);
    return names;
}

class AbiTest : public ::testing::TestWithParam<Flavour> {
protected:
    void SetUp() override {
        host = Host{};
        library = ::dlopen(libraryPath(GetParam()).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
    }
    void TearDown() override {
        if (library)
            ::dlclose(library);
    }

    void* symbol(const char* name) {
        void* s = ::dlsym(library, name);
        EXPECT_NE(s, nullptr) << name;
        return s;
    }

    // WinDbgExtensionDllInit with a table of the library's form that lives only for the call.
    void init() {
        if (GetParam().form == 64) {
            auto table = std::make_unique<extapi::Apis64>(table64());
            reinterpret_cast<extapi::DllInit64>(symbol(extapi::kInitExport))(table.get(), 10, 0);
        } else {
            auto table = std::make_unique<extapi::Apis32>(table32());
            reinterpret_cast<extapi::DllInit32>(symbol(extapi::kInitExport))(table.get(), 10, 0);
        }
    }

    // A command export called as a host of the library's form calls it; returns its output.
    std::string command(const char* name, const char* args, bool checkVersion = true) {
        host.output.clear();
        if (checkVersion)
            reinterpret_cast<extapi::CheckVersionFn>(symbol(extapi::kCheckVersionExport))();
        std::string text = args;
        if (GetParam().form == 64)
            reinterpret_cast<extapi::Command64>(symbol(name))(nullptr, nullptr, 0, 0, text.c_str());
        else
            reinterpret_cast<extapi::Command32>(symbol(name))(nullptr, nullptr, 0, 0, text.c_str());
        return host.output;
    }

    void* library = nullptr;
};

TEST_P(AbiTest, ExportsExactlyItsList) {
    std::set<std::string> list = exportList(GetParam());
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(definedDynamicSymbols(libraryPath(GetParam())), list);
}

// No command of another flavour or table form is linked in, not even hidden.
TEST_P(AbiTest, DefinesExactlyTheCommandsOfItsList) {
    std::set<std::string> defined = definedCommands(libraryPath(GetParam()));
    ASSERT_FALSE(defined.empty()) << "the library has no symbol table to check";
    EXPECT_EQ(defined, listedCommands(GetParam()));
}

// Exported commands that have no help record, and help records kept for commands the flavour does
// not export. The forwarded commands, the microcode state machine views, the cache views' alias
// commands and the RAID schedule record printers have no record.
struct HelpExceptions {
    std::set<std::string> withoutRecord;
    std::set<std::string> withoutCommand;
};
HelpExceptions helpExceptions(const Flavour& f) {
    if (f.form == 64)
        return {{"devstack", "features", "ioportsmap", "lccmcdownloadfsm", "lccmcupdatefsm", "caqe", "caqesum",
                 "caheaps", "cawaitsgls", "csm", "cedmsg", "prc", "pwc", "findmcbrangenext"},
                // The record of !findmcbrangenext names the command findmcbmcbrangenext.
                {"findmcbmcbrangenext"}};
    // The second platform keeps the records of the first platform's port commands it lacks.
    if (f.name == std::string("n2") || f.name == std::string("o2")) {
        HelpExceptions kept = helpExceptions(Flavour{f.name == std::string("n2") ? "n1" : "o1", 32});
        kept.withoutCommand.insert("fcitr");
        kept.withoutCommand.insert("fcsfpshow");
        kept.withoutCommand.insert("fcsfpstatus");
        return kept;
    }
    // The older drivers' record of !bd_physical_lba names the command by its short name.
    if (f.name == std::string("o1") || f.name == std::string("o2")) {
        HelpExceptions older = helpExceptions(Flavour{"n1", 32});
        older.withoutRecord.insert("bd_physical_lba");
        older.withoutCommand.insert("bd_pba");
        return older;
    }
    return {{"devstack", "features", "lccmcdownloadfsm", "lccmcupdatefsm", "caqe", "caqesum", "caheaps",
             "cawaitsgls", "csm", "cedmsg", "timestamp", "raid_print_schedule_gb", "raid_print_schedule_db", "cachecmds", "cachehw", "prc", "pwc",
             "lgqe_parse", "lgqe_parse_bmR", "lgqe_parse_bmr", "lgsystemlog", "findmcbrangenext"},
            // The record of !findmcbrangenext names the command findmcbmcbrangenext.
            {"findmcbmcbrangenext"}};
}

// !help -l names help's record first, then every other in name order, each in "%-20s", four to a
// row, and ends with a line end.
TEST_P(AbiTest, HelpListsExactlyItsCommandsWithRecords) {
    init();
    HelpExceptions except = helpExceptions(GetParam());
    std::set<std::string> names = listedCommands(GetParam());
    for (const std::string& name : except.withoutRecord)
        names.erase(name);
    names.insert(except.withoutCommand.begin(), except.withoutCommand.end());
    ASSERT_TRUE(names.erase("help"));
    std::vector<std::string> order{"help"};
    order.insert(order.end(), names.begin(), names.end());
    std::string want;
    for (std::size_t i = 0; i < order.size(); ++i) {
        want += order[i] + std::string(order[i].size() < 20 ? 20 - order[i].size() : 0, ' ');
        if ((i + 1) % 4 == 0)
            want += "\n";
    }
    want += "\n";
    EXPECT_EQ(command("help", "-l"), want);
}

TEST_P(AbiTest, VersionRecordOfItsTableForm) {
    auto version = reinterpret_cast<extapi::ExtensionApiVersionFn>(symbol(extapi::kApiVersionExport));
    extapi::ExtApiVersion* record = version();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, version());
    EXPECT_EQ(record->MajorVersion, 3);
    EXPECT_EQ(record->MinorVersion, 5);
    EXPECT_EQ(record->Revision, GetParam().form == 64 ? 6 : 5);
    EXPECT_EQ(record->Reserved, 0);
}

TEST_P(AbiTest, LoadPrintsTheBannerThenTheLoadTimeFailures) {
    init();
    // The 64-bit-target flavour finds the database through type information, which this host has
    // none of: it reports nothing (the views report their own failures).
    std::string failure = GetParam().form == 64 ? "" : "Read VERIDADOR!adm_data_ptr @ 0xf1000000 failed.\n";
    const testkit::Regex banner(R"(brendl \(free\) [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\n)");
    testkit::RegexMatch m;
    ASSERT_TRUE(banner.search(host.output, &m)) << host.output;
    EXPECT_EQ(m.position, 0u);
    EXPECT_EQ(m.suffix, failure);
}

TEST_P(AbiTest, CheckVersionClearsTheAbortFlag) {
    init();
    host.polls = 0;
    host.breakAtPoll = 1;
    EXPECT_EQ(command("help", ""), "");
    EXPECT_EQ(command("help", "help", false), "") << "the flag stays set without CheckVersion";
    std::string record = command("help", "help");
    EXPECT_EQ(record.substr(0, 19), "!help [COMMAND[*]]\n");
}

TEST_P(AbiTest, CommandsAndForwardingRun) {
    init();
    EXPECT_EQ(command("what", "10"), "0xa = \n");
    // The second extension's stand-in lies beside the library.
    EXPECT_EQ(command("devstack", ""), "devstack: not available here (pellix stand-in)\n");
}

std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// Load, redirect, unload, over and over: the redirect file goes with the library.
TEST_P(AbiTest, UnloadClosesTheRedirectFile) {
    ::dlclose(library);
    library = nullptr;
    char pattern[] = "/tmp/abi-redirect-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    std::string file = std::string(pattern) + "/out.txt";
    std::size_t before = openDescriptors();
    for (int i = 0; i < 3; ++i) {
        library = ::dlopen(libraryPath(GetParam()).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        init();
        EXPECT_EQ(command("redirect", file.c_str()), "Output now redirected to file " + file + ".\n");
        ::dlclose(library);
        library = nullptr;
    }
    EXPECT_EQ(openDescriptors(), before);
    std::filesystem::remove_all(pattern);
}

INSTANTIATE_TEST_SUITE_P(Flavours, AbiTest,
                         ::testing::Values(Flavour{"n1", 32}, Flavour{"o1", 32}, Flavour{"n2", 32}, Flavour{"o2", 32},
                                           Flavour{"t64", 64}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
