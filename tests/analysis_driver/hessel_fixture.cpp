/*
 * Lays out a scratch installation and incident directory, writes configuration files that end in
 * the integrity line the program checks, and runs the hessel binary as a child process. start()
 * spawns it with its output sent to hessel.out and hessel.err in the scratch directory and its
 * working directory set to logs/. finish() reaps it and reads both files back, so each start needs
 * its own finish before the next start truncates those files. run() and run_standard() chain the
 * two.
 */
#include "hessel_fixture.h"

#include "analysis_driver/digest.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

std::string integrity_of(const std::vector<std::string>& lines)
{
    std::string stream;
    int n = 0;
    // Comment and integrity lines are skipped and not counted; the rest are prefixed with their
    // 0-based number and joined with no separator, so {"# id", "a:", "b:"} hashes "0a:1b:".
    for (const std::string& line : lines) {
        if (line.rfind("#", 0) == 0 || line.rfind("integrity:", 0) == 0)
            continue;
        stream += std::to_string(n++) + line;
    }
    return hessel::md5_hex(stream.c_str());
}

void HesselTest::SetUp()
{
    // mkdir is not recursive, so tools comes before tools/perlpak; failures, such as an existing
    // directory, are ignored.
    for (const char* sub : {"tools", "tools/perlpak", "logs", "user", "home"})
        mkdir(path(sub).c_str(), 0777);
}

bool HesselTest::exists(const std::string& p) const
{
    // lstat counts directories and symbolic links too, so a lock left as a directory is seen.
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

void HesselTest::write_script(const std::string& name, const std::string& body) const
{
    write(tools(name), body);
    chmod(tools(name).c_str(), 0755);
}

void HesselTest::write_config(const std::string& name, const std::vector<std::string>& lines) const
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // The appended line starts with "integrity:", the prefix integrity_of skips.
    write(tools(name), text + "integrity::" + integrity_of(lines) + ":\n");
}

std::vector<std::string> HesselTest::base_config()
{
    return {
        "# identity of the installation",
        "vedrix.version::v4.1.4:",
        "vedrix.engine::v4.1:",
        "vedrix.name::Hessel:",
        "vedrix.build::2024-03-01:",
        "vedrix.program::hessel:",
        "vedrix.logfile::run.log:",
        "lockfile::hessel.lock:",
        "locktext::Analysis running for $(USER):",
        "locktext::Started $(START_TIME):",
        "debug.enable::1:",
        "interpreter::.pl:perl:",
        "embedded_perl::1:",
    };
}

void HesselTest::write_main_config(const std::vector<std::string>& lines) const
{
    std::vector<std::string> all = base_config();
    all.insert(all.end(), lines.begin(), lines.end());
    write_config("hessel.cfg", all);
}

std::vector<std::string> HesselTest::standard_args() const
{
    return {"-C", tools("hessel.cfg"), "-BD", tools(), "-UD", path("user"), "-HD", path("home")};
}

hessel_result HesselTest::run(const std::vector<std::string>& args,
                              const std::map<std::string, std::optional<std::string>>& env) const
{
    return finish(start(args, env));
}

int HesselTest::start(const std::vector<std::string>& args,
                      const std::map<std::string, std::optional<std::string>>& env) const
{
    std::vector<std::string> argv = {HESSEL_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // cargv points into argv's strings, which must stay alive and unchanged until posix_spawn
    // returns.
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // Under LeakSanitizer, the embedded interpreter's own leak is suppressed (and only it).
    std::string lsan = "LSAN_OPTIONS=suppressions=" PERL_LSAN_SUPPRESSIONS ":fast_unwind_on_malloc=0:print_suppressions=0";
    std::vector<std::string> envs;
    // The runner's environment is copied except for names listed in env, whether they are set or
    // unset there; a runner LSAN_OPTIONS is appended after the suppression options rather than
    // replacing them.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name == "LSAN_OPTIONS")
            lsan += ":" + entry.substr(name.size() + 1);
        else if (!env.count(name))
            envs.push_back(entry);
    }
    envs.push_back(lsan);
    for (const auto& [name, value] : env)
        if (value)
            envs.push_back(name + "=" + *value);
    std::vector<char*> cenv;
    for (std::string& e : envs)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    std::string out = path("hessel.out"), err = path("hessel.err");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    // File actions run in order, so both opens resolve before the child changes to logs/, the
    // incident directory.
    posix_spawn_file_actions_addchdir_np(&fa, logs().c_str());
    // Interrupts reach the program as they would from a terminal, whatever the runner ignores.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // POSIX_SPAWN_SETSIGDEF resets SIGINT and SIGTERM to their default action in the child before
    // exec.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid;
    // A failed spawn gives -1, which finish() treats as no process, so the status stays -1.
    if (posix_spawn(&pid, cargv[0], &fa, &attr, cargv.data(), cenv.data()) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

hessel_result HesselTest::finish(int pid) const
{
    hessel_result r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read(path("hessel.out"));
    r.err = read(path("hessel.err"));
    return r;
}

hessel_result HesselTest::run_standard(const std::vector<std::string>& extra) const
{
    std::vector<std::string> args = standard_args();
    args.insert(args.end(), extra.begin(), extra.end());
    return run(args);
}
