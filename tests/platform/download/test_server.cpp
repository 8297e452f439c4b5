/*
 * Provides helpers for the download tests. Child programs start through posix_spawnp with no
 * shell, and scratch directories are removed with their contents. There is whole-file text reading
 * and writing and an openssl-made certificate. The Python fixture server reports its port through
 * a file in the scratch directory, which the constructor polls, and logs the paths it is asked for
 * there.
 */
#include "test_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testing_download {
namespace {

pid_t spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp searches PATH for args[0]; the pointed-to strings live in argv for the whole
    // call.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    return pid;
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

}  // namespace

int run_program(const std::vector<std::string>& argv)
{
    pid_t pid = spawn(argv);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    // A child ended by a signal gives -1 like a failed start, so 0 means only a normal zero exit.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

scratch_dir::scratch_dir()
{
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/suite-test-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    // If mkdtemp fails, path stays empty and the destructor removes nothing.
    if (mkdtemp(buf.data()))
        path = buf.data();
}

scratch_dir::~scratch_dir()
{
    if (!path.empty())
        nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A file that cannot be opened reads as the empty string.
    s << in.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool test_certificate::make(const scratch_dir& dir)
{
    cert = dir.file("cert.pem");
    key = dir.file("key.pem");
    return run_program({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}) == 0;
}

test_server::test_server(const scratch_dir& dir, const test_certificate* tls, int lifetime)
    : tls_(tls != nullptr), log_(dir.file("requests.log"))
{
    std::string portfile = dir.file("port");
    std::vector<std::string> argv = {"python3", FIXTURE_SCRIPT, portfile, log_, std::to_string(lifetime)};
    if (tls) {
        argv.push_back(tls->cert);
        argv.push_back(tls->key);
    }
    pid_ = spawn(argv);
    if (pid_ < 0)
        return;
    // Waits for the port as long as the server lives: a loaded machine may take long to start
    // Python and its TLS module, and a server that cannot start ends by itself.
    for (;;) {
        // atoi gives 0 for a missing or still empty port file, which keeps the loop going.
        port_ = atoi(read_text(portfile).c_str());
        if (port_ > 0)
            return;
        siginfo_t info{};
        // With WNOHANG a child that is still alive leaves si_pid at 0. A child that has ended is
        // reaped by this call, so pid_ is cleared to keep the destructor from signalling or
        // waiting on it.
        if (waitid(P_PID, pid_, &info, WEXITED | WNOHANG) != 0 || info.si_pid == pid_) {
            pid_ = -1;
            port_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

test_server::~test_server()
{
    if (pid_ > 0) {
        // SIGTERM ends the server before its lifetime runs out; waitpid then reaps it.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string test_server::base() const
{
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string test_server::requests() const
{
    return read_text(log_);
}

}  // namespace testing_download
