// The updater program run against a loopback HTTPS server with a self-signed certificate
// that serves a control file, a second-stage shell script and an update file.
#include "updater_fixture.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct run_result {
    int status = -1;
    std::string out, err;
};

std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> entries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

const std::string UPDATE_BODY = "update payload\n\x01\x02\n";

class PavickRun : public UpdaterTest {
protected:
    void SetUp() override
    {
        UpdaterTest::SetUp();
        ASSERT_TRUE(cert.make(dir));
        server = std::make_unique<testing_download::test_server>(dir, &cert, 120);
        ASSERT_TRUE(server->running());
        mkdir(file("files").c_str(), 0700);
        mkdir(file("files/upd").c_str(), 0700);
        write("files/upd/update.bin", UPDATE_BODY);
        set_stage2(0);
        write_control({});
        write_config({});
    }

    // The second stage writes its arguments and the update file it got, then exits.
    void set_stage2(int status)
    {
        stage2 = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + file("args.txt") + "'\ncat \"$4\" > '" +
                 file("seen-update") + "'\nexit " + std::to_string(status) + "\n";
        write("files/upd/stage2.sh", stage2);
    }

    void write_control(const std::map<std::string, std::string>& changes)
    {
        const key_values defaults = {
            {"vedrix.version", "1.1"},
            {"build.id", "B7"},
            {"build.timestamp", "2024-06-01&s12&c00"},
            {"build.comment", "Fixes&sthe&scache"},
            {"stage2.file:x86", "stage2.sh"},
            {"stage2.hash:x86", hessel::md5_hex(stage2.c_str())},
            {"stage2.size:x86", std::to_string(stage2.size())},
            {"update.file:x86", "update.bin"},
            {"update.hash:x86", hessel::md5_hex(UPDATE_BODY.c_str())},
            {"update.size:x86", std::to_string(UPDATE_BODY.size())},
        };
        std::string text;
        for (const std::string& l : config_lines(defaults, changes))
            text += l + "\n";
        write("files/upd/ctl", text);
    }

    static std::string url_value(const std::string& url) { return replace_all(url, ":", "&c"); }

    void write_config(const std::map<std::string, std::string>& changes, const std::string& tail = "")
    {
        const key_values defaults = {
            {"updater.engine", "v2.0"},
            {"updater.url", url_value(server->base() + "/upd")},
            {"updater.control", "ctl"},
            {"architecture", "x86"},
            {"mode", "o"},
            {"vedrix.version", "1.0"},
            {"build.timestamp", "2024-01-01"},
            {"network.timeout", "60"},
            {"network.cafile", cert.cert},
            {"stats.file", "stats.txt"},
        };
        write("pavick.cfg", with_integrity(config_lines(defaults, changes)) + tail);
    }

    std::string inst() const { return file("inst"); }

    std::string expand(const std::string& text) const
    {
        return replace_all(replace_all(replace_all(text, "{CFG}", file("pavick.cfg")), "{DIR}", inst()), "{MISSING}",
                           file("missing.cfg"));
    }

    run_result run(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {PAVICK_PATH};
        for (const std::string& a : args)
            argv.push_back(expand(a));
        std::vector<char*> p;
        for (std::string& a : argv)
            p.push_back(a.data());
        p.push_back(nullptr);
        std::string out = file("out.txt"), err = file("err.txt");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        run_result r;
        int status = 0;
        if (posix_spawn(&pid, p[0], &fa, nullptr, p.data(), environ) == 0 && waitpid(pid, &status, 0) == pid)
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        posix_spawn_file_actions_destroy(&fa);
        r.out = read("out.txt");
        r.err = read("err.txt");
        return r;
    }

    // The statistics file holds the current hour as the last check, counters kept at 0.
    void expect_recorded(const std::string& where) const
    {
        std::string text = testing_download::read_text(inst() + "/stats.txt");
        int now = static_cast<int>(time(nullptr) / 3600);
        std::string prefix = "invocations:0:\ninvocations.unreported:0:\nupdate.lastcheck:";
        EXPECT_TRUE(text == prefix + std::to_string(now) + ":\n" || text == prefix + std::to_string(now - 1) + ":\n")
            << where << ": " << text;
    }

    int request_count() const { return static_cast<int>(lines_of(server->requests()).size()); }

    testing_download::test_certificate cert;
    std::unique_ptr<testing_download::test_server> server;
    std::string stage2;
};

const std::string CONTROL_QUERY = "/upd/ctl?uv=v3.0.3&tv=1.0&ar=x86";

TEST_F(PavickRun, GoodUpdateRunsTheSecondStageAndRecordsTheCheck)
{
    write_config({{"signaturefile", "sig.txt"}});
    ASSERT_FALSE(exists(inst()));
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}", "-S", "sig 1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Updating 1.0 to 1.1.\n.....\n");
    EXPECT_EQ(r.err, "");

    std::vector<std::string> args = lines_of(read("args.txt"));
    ASSERT_EQ(args.size(), 13u);
    std::string downloads = args[4].substr(0, args[4].rfind('/'));
    EXPECT_EQ(downloads.rfind(inst() + "/pavick-", 0), 0u) << downloads;
    const std::vector<std::string> want = {downloads + "/stage2.sh", "-t", inst(), "-f", downloads + "/update.bin",
                                           "-a", "x86", "-m", "o", "-SF", "sig.txt", "-S", "sig 1"};
    EXPECT_EQ(args, want);
    EXPECT_EQ(read("seen-update"), UPDATE_BODY);

    EXPECT_EQ(entries(inst()), std::vector<std::string>{"stats.txt"});   // downloads are gone
    expect_recorded("good update");
    EXPECT_EQ(server->requests(), CONTROL_QUERY + "\n/upd/stage2.sh\n/upd/update.bin\n");
}

TEST_F(PavickRun, SecondStageStatusIsPassedThrough)
{
    set_stage2(7);
    write_control({});
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.out, "Updating 1.0 to 1.1.\n.....\n");
    EXPECT_TRUE(exists(file("args.txt")));
    EXPECT_EQ(entries(inst()), std::vector<std::string>{});   // not recorded, downloads gone
}

TEST_F(PavickRun, SecondStageArgumentsFollowQuietDebugAndSignature)
{
    struct row {
        std::vector<std::string> extra;
        std::map<std::string, std::string> config;
        std::vector<std::string> tail;
        const char* out;
    };
    const row rows[] = {
        {{"-q"}, {}, {"-q"}, "Updating 1.0 to 1.1.\n"},
        {{"-d", "-d"}, {{"debug.enable", "1"}}, {"-d", "-d"}, "Updating 1.0 to 1.1.\n.....\n"},
        {{"-d"}, {{"debug.enable", "0"}}, {}, "Updating 1.0 to 1.1.\n.....\n"},
        {{"-S", "S1"}, {}, {}, "Updating 1.0 to 1.1.\n.....\n"},
        {{}, {{"signaturefile", "sig.txt"}}, {}, "Updating 1.0 to 1.1.\n.....\n"},
    };
    for (const row& rw : rows) {
        write_config(rw.config);
        std::vector<std::string> args = {"-C", "{CFG}", "-D", "{DIR}"};
        args.insert(args.end(), rw.extra.begin(), rw.extra.end());
        run_result r = run(args);
        std::string label = rw.extra.empty() ? "(none)" : rw.extra[0];
        EXPECT_EQ(r.status, 0) << label;
        EXPECT_EQ(r.out, rw.out) << label;
        std::vector<std::string> got = lines_of(read("args.txt"));
        ASSERT_GE(got.size(), 9u) << label;
        EXPECT_EQ(std::vector<std::string>(got.begin() + 9, got.end()), rw.tail) << label;
    }
}

TEST_F(PavickRun, BadDownloadsNeverReachTheSecondStage)
{
    const std::string good_md5 = hessel::md5_hex(stage2.c_str());
    const std::string other_md5 = hessel::md5_hex("other");
    const std::string size = std::to_string(stage2.size());
    struct row {
        std::map<std::string, std::string> control;
        std::string err;   // contained in standard error
        std::string requests;
        std::string out;
    };
    const row rows[] = {
        {{{"stage2.hash:x86", other_md5}},
         "ERROR: MD5 hash for stage2.sh is incorrect, update aborted.\nERROR:        Should be: " + other_md5 +
             "\nERROR:        Is:        " + good_md5 + "\n",
         "/upd/stage2.sh\n", "Updating 1.0 to 1.1.\n..failed.\n\n"},
        {{{"stage2.hash:x86", upper(good_md5)}}, "ERROR: MD5 hash for stage2.sh is incorrect, update aborted.\n",
         "/upd/stage2.sh\n", "Updating 1.0 to 1.1.\n..failed.\n\n"},
        {{{"stage2.size:x86", std::to_string(stage2.size() + 1)}},
         "ERROR: File size for stage2.sh is incorrect, update aborted.\nERROR:        Should be: " +
             std::to_string(stage2.size() + 1) + "\nERROR:        Is:        " + size + "\n",
         "/upd/stage2.sh\n", "Updating 1.0 to 1.1.\n..failed.\n\n"},
        {{{"update.hash:x86", other_md5}}, "ERROR: MD5 hash for update.bin is incorrect, update aborted.\n",
         "/upd/stage2.sh\n/upd/update.bin\n", "Updating 1.0 to 1.1.\n....failed.\n\n"},
        {{{"stage2.file:x86", "../stage2.sh"}}, "ERROR: Unsafe file name '../stage2.sh', update aborted.\n", "",
         "Updating 1.0 to 1.1.\n"},
        {{{"update.file:x86", "x/../../update.bin"}}, "ERROR: Unsafe file name 'x/../../update.bin', update aborted.\n",
         "", "Updating 1.0 to 1.1.\n"},
        {{{"stage2.file:x86", "absent.sh"}}, "/absent.sh': Error 0x00000194\n", "/upd/absent.sh\n",
         "Updating 1.0 to 1.1.\n.failed.\n\n"},
        {{{"stage2.hash:x86", ""}}, "ERROR: No stage2 hash defined.\n", "", "Updating 1.0 to 1.1.\n"},
        {{{"update.size:x86", ""}}, "ERROR: No update size.\n", "", "Updating 1.0 to 1.1.\n"},
        // the update would replace the checked second stage
        {{{"update.file:x86", "other/stage2.sh"}},
         "ERROR: Files 'stage2.sh' and 'other/stage2.sh' would both be saved as 'stage2.sh', update aborted.\n", "",
         "Updating 1.0 to 1.1.\n"},
    };
    for (const row& rw : rows) {
        write_control(rw.control);
        std::string label = rw.control.begin()->first + "=" + rw.control.begin()->second;
        std::string before = server->requests();
        run_result r = run({"-C", "{CFG}", "-D", "{DIR}"});
        EXPECT_EQ(r.status, 3) << label;
        EXPECT_NE(r.err.find(rw.err), std::string::npos) << label << "\n" << r.err;
        EXPECT_EQ(server->requests().substr(before.size()), CONTROL_QUERY + "\n" + rw.requests) << label;
        EXPECT_EQ(r.out, rw.out) << label;
        EXPECT_FALSE(exists(file("args.txt"))) << label;
        EXPECT_EQ(entries(inst()), std::vector<std::string>{}) << label;   // nothing kept, nothing recorded
    }
}

TEST_F(PavickRun, OnlyVerifiedHttpsIsUsed)
{
    testing_download::scratch_dir plain_dir;
    testing_download::test_server plain(plain_dir);
    ASSERT_TRUE(plain.running());
    write_config({{"updater.url", url_value(plain.base() + "/upd")}});
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "ERROR: Update address '" + plain.base() + "/upd' is not an https address: nothing downloaded.\n");
    EXPECT_EQ(plain.requests(), "");

    // the self-signed certificate is trusted only through the configured CA file
    write_config({{"network.cafile", ""}});
    r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("ERROR: Can't download ctl: Can't download '" + inst() + "/pavick-", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("/ctl': Error 0x8000003C\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(entries(inst()), std::vector<std::string>{});
}

TEST_F(PavickRun, ExitStatuses)
{
    const std::string usage =
        "Usage: Pavick [options]\n"
        "    -C <file>:  Configuration file to use.\n"
        "    -D <dir>:   Directory to update.\n"
        "    -e:         Display engine version information.\n"
        "    -h:         Display this message.\n"
        "    -q:         Be quiet.\n"
        "    -S <sig>:   Signature to write upon success.\n"
        "    -Ud:        Don't check for or perform an update.\n"
        "    -Uf:        Force an update regardless of version numbers.\n"
        "    -Uq:        Report whether or not an update is available.\n"
        "    -Uz:        Use debug download directory.\n"
        "    -v:         Display version information.\n";
    const std::string report_10 = "Installed revision: 1.0 (2024-01-01)\nUpdate revision:    1.1 [B7] (2024-06-01 12:00)\n";
    using changes = std::map<std::string, std::string>;
    struct row {
        std::vector<std::string> args;
        changes config;
        changes control;
        std::string config_tail;
        int status;
        std::string out;
        std::string err;
        bool recorded;
        int requests;
        bool ran;   // the second stage was started
    };
    const std::vector<std::string> cd = {"-C", "{CFG}", "-D", "{DIR}"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = cd;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const row rows[] = {
        {{"-v"}, {}, {}, "", 0, "[ Pavick v3.0.3 ]\n", "", false, 0, false},
        {{"-e"}, {}, {}, "", 0, "[ Pavick engine v2.0 ]\n", "", false, 0, false},
        {{"-h"}, {}, {}, "", 0, usage, "", false, 0, false},
        {{"-v", "-x"}, {}, {}, "", 0, "[ Pavick v3.0.3 ]\n", "", false, 0, false},
        {{"-x", "-v"}, {}, {}, "", 1, "", "ERROR: Unrecognized argument '-x', exiting.\n", false, 0, false},
        {{"-Uqf"}, {}, {}, "", 1, "", "ERROR: Unrecognized argument '-Uqf', exiting.\n", false, 0, false},
        {{}, {}, {}, "", 3, "", "ERROR: No configuration file specified.\n", false, 0, false},
        {{"-d"}, {}, {}, "", 3, "",
         "DEBUG: Starting Pavick [v3.0.3]\nERROR: No configuration file specified.\n"
         "DEBUG: Exiting Pavick (No config file : UPDATE_FAILED_CAN_CONTINUE)\n",
         false, 0, false},
        {{"-Uq", "-C", "{CFG}", "-D", "{DIR}", "-Uq"}, {}, {}, "", 3, "",
         "ERROR: More than one update control option speficied.\n", false, 0, false},
        {with({"-C"}), {}, {}, "", 3, "", "ERROR: No configuration file specified.\n", false, 0, false},
        {{"-C", "{CFG}"}, {}, {}, "", 3, "", "ERROR: No update directory specified.\n", false, 0, false},
        {{"-C", "{MISSING}", "-D", "{DIR}"}, {}, {}, "", 3, "",
         "ERROR: Can't open configuration file '{MISSING}': No such file or directory\n", false, 0, false},
        {cd, {}, {}, "mode::e:\n", 3, "", "ERROR: Configuration file '{CFG}' has been modified.\n", false, 0, false},
        {cd, {{"updater.engine", "v2.1"}}, {}, "", 3, "",
         "ERROR: Configuration file '{CFG}' has incorrect updater engine version (v2.1, expected v2.0).\n", false, 0,
         false},
        {cd, {{"vedrix.version", ""}}, {}, "", 3, "",
         "ERROR: Configuration file '{CFG}' has no vedrix.version value.\n", false, 0, false},
        {cd, {{"mode", ""}}, {}, "", 3, "",
         "ERROR: Configuration file '{CFG}' has no mode value: the update can't be installed.\n", false, 1, false},
        // nothing newer on offer
        {cd, {{"vedrix.version", "1.1"}}, {}, "", 2, "", "", true, 1, false},
        {cd, {{"vedrix.version", "1.2"}}, {}, "", 2, "", "", true, 1, false},
        {cd, {}, {{"vedrix.version", ""}}, "", 2, "No updates available.\n", "", true, 1, false},
        {cd, {}, {{"stage2.file:x86", ""}}, "", 2, "", "", true, 1, false},
        // query mode never updates
        {with({"-Uq"}), {}, {}, "", 2, report_10 + "Update reason:      Fixes the cache\n", "", false, 1, false},
        {with({"-Uq", "-q"}), {}, {}, "", 2, report_10 + "Update reason:      Fixes the cache\n", "", false, 1, false},
        {with({"-Uq"}), {{"vedrix.version", "1.1"}, {"build.id", "A1"}}, {}, "", 2,
         "Installed revision: 1.1 [A1] (2024-01-01)\nUpdate revision:    1.1 [B7] (2024-06-01 12:00)\n", "", true, 1,
         false},
        {with({"-Uq"}), {}, {{"update.file:x86", ""}, {"update.file:arm", "u.bin"}}, "", 2,
         report_10 + "Update has not been released for architecture x86.\n", "", true, 1, false},
        {with({"-Uq"}), {}, {{"vedrix.version", ""}}, "", 2, "Installed revision: 1.0 (2024-01-01)\nNo updates available.\n",
         "", true, 1, false},
        // forced
        {with({"-Uf"}), {{"vedrix.version", "1.1"}}, {}, "", 0, "Updating 1.1 to 1.1.\n.....\n", "", true, 3, true},
        {with({"-Uf"}), {}, {{"vedrix.version", ""}}, "", 2, "No update to install.\n", "", false, 1, false},
        // test mode: every step but the start of the second stage
        {with({"-T"}), {}, {}, "", 0, "Updating 1.0 to 1.1.\n.....\n", "", true, 3, false},
        // no check at all
        {with({"-Ud"}), {}, {}, "", 2, "", "", false, 0, false},
    };
    for (const row& rw : rows) {
        write_config(rw.config, rw.config_tail);
        write_control(rw.control);
        unlink((inst() + "/stats.txt").c_str());
        unlink(file("args.txt").c_str());
        int before = request_count();
        std::string label;
        for (const std::string& a : rw.args)
            label += a + " ";
        for (const auto& [k, v] : rw.config)
            label += "cfg " + k + "=" + v + " ";
        for (const auto& [k, v] : rw.control)
            label += "ctl " + k + "=" + v + " ";
        run_result r = run(rw.args);
        EXPECT_EQ(r.status, rw.status) << label;
        EXPECT_EQ(r.out, rw.out) << label;
        EXPECT_EQ(r.err, expand(rw.err)) << label;
        EXPECT_EQ(request_count() - before, rw.requests) << label;
        EXPECT_EQ(exists(file("args.txt")), rw.ran) << label;
        if (rw.recorded)
            expect_recorded(label);
        else
            EXPECT_FALSE(exists(inst() + "/stats.txt")) << label;
    }
}

TEST_F(PavickRun, NonDirectoryUpdatePathIsKept)
{
    write("inst", "precious\n");
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "ERROR: Update directory '" + inst() + "' exists and is not a directory.\n");
    EXPECT_EQ(read("inst"), "precious\n");
    EXPECT_EQ(request_count(), 0);
}

TEST_F(PavickRun, DebugRunKeepsDownloadsAndHidesUserInfo)
{
    std::string base = server->base();
    std::string with_user = replace_all(base, "https://", "https://user:secret@");
    write_config({{"updater.url", url_value(with_user + "/upd")}, {"debug.enable", "1"}});
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}", "-d", "-T"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Updating 1.0 to 1.1.\n.....\n");
    EXPECT_NE(r.err.find("DEBUG: Downloading update control file 'ctl' from '" + base + "/upd'.\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("DEBUG: Starting Pavick [v3.0.3]\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("DEBUG: Exiting Pavick (0)\n"), std::string::npos) << r.err;

    std::vector<std::string> names = entries(inst());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "stats.txt");
    std::string downloads = inst() + "/" + names[0];
    EXPECT_EQ(entries(downloads), (std::vector<std::string>{"ctl", "stage2.sh", "update.bin"}));
    EXPECT_NE(r.err.find("DEBUG: Skipping delete of '" + downloads + "/stage2.sh'.\n"), std::string::npos) << r.err;
    struct stat st{};
    ASSERT_EQ(stat((downloads + "/stage2.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);   // executable once verified, private
    ASSERT_EQ(stat(downloads.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PavickRun, DebugDownloadDirectoryServesEveryDownload)
{
    mkdir(file("files/upd.debug").c_str(), 0700);
    write("files/upd.debug/ctl", "vedrix.version::1.0:\n");
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}", "-Uz"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(server->requests(), "/upd.debug/ctl?uv=v3.0.3&tv=1.0&ar=x86\n");
    expect_recorded("-Uz");
}

// A redirect never leaves https: the control file and the second stage are not fetched
// over plain http, while a redirect to another https address is followed.
TEST_F(PavickRun, RedirectsStayOnHttps)
{
    testing_download::scratch_dir plain_dir;
    testing_download::test_server plain(plain_dir);
    ASSERT_TRUE(plain.running());
    write_config({{"updater.url", url_value(server->base() + "/go?" + plain.base() + "/upd")}});
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("/ctl': Error 0x80000001\n"), std::string::npos) << r.err;
    EXPECT_EQ(plain.requests(), "");
    EXPECT_FALSE(exists(file("args.txt")));

    write_config({{"updater.url", url_value(server->base() + "/go?" + server->base() + "/upd")}});
    r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("seen-update"), UPDATE_BODY);
}

// A download over network.maxsize is given up with a message naming the limit.
TEST_F(PavickRun, DownloadsStopAtTheSizeLimit)
{
    const std::string big(5000, 'u');
    write("files/upd/update.bin", big);
    write_control({{"update.hash:x86", hessel::md5_hex(big.c_str())}, {"update.size:x86", "5000"}});
    write_config({{"network.maxsize", "4096"}});
    run_result r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("ERROR: Can't download update.bin: Can't download '" + inst() + "/pavick-", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("/update.bin': the answer is larger than 4096 bytes (network.maxsize).\n"), std::string::npos)
        << r.err;
    EXPECT_FALSE(exists(file("args.txt")));
    EXPECT_EQ(entries(inst()), std::vector<std::string>{});

    write_config({{"network.maxsize", "5000"}});
    r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read("seen-update"), big);

    write_config({{"network.maxsize", "4k"}});
    r = run({"-C", "{CFG}", "-D", "{DIR}"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, expand("ERROR: Configuration file '{CFG}' has a bad network.maxsize value '4k'.\n"));
}

TEST_F(PavickRun, ConfigurationFolderIsRefused)
{
    run_result r = run({"-C", file("files"), "-D", "{DIR}"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "ERROR: Can't open configuration file '" + file("files") + "': Is a directory\n");
    EXPECT_EQ(request_count(), 0);
}

}  // namespace
