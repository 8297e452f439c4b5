#pragma once
// A loopback HTTP(S) server in a child process for the download tests. The constructor
// returns once the server listens (or has ended without listening); the server stops by
// itself after its lifetime, counted from its start, and the destructor ends it earlier.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_download {

// Runs a program with its arguments (no shell) and returns its exit status, or -1.
int run_program(const std::vector<std::string>& argv);

// A made-for-the-test directory, removed with its contents at the end.
struct scratch_dir {
    std::string path;
    scratch_dir();
    ~scratch_dir();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

// A self-signed certificate for 127.0.0.1, made with openssl.
struct test_certificate {
    std::string cert, key;
    bool make(const scratch_dir& dir);
};

class test_server {
public:
    // With a certificate the server speaks TLS.
    explicit test_server(const scratch_dir& dir, const test_certificate* tls = nullptr, int lifetime = 120);
    ~test_server();
    bool running() const { return port_ > 0; }
    std::string base() const;             // http(s)://127.0.0.1:port
    std::string requests() const;         // the request paths seen so far, one a line

private:
    pid_t pid_ = -1;
    int port_ = 0;
    bool tls_ = false;
    std::string log_;
};

}  // namespace testing_download
