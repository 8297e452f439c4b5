/*
 * Implements the shared test support. Captured swaps kablo's std_streams for memory streams while
 * it lives, and TempDir holds the data files and dumps a test writes. KabloTest resets the global
 * run state before and after each test, and chains data loading, parsing and the passes. printed
 * and shape turn a printer's output and a node list into strings to compare.
 */
#include "kablo_fixture.h"

#include "datafile.h"
#include "passes.h"
#include "settings.h"
#include "tokenizer.h"
#include "tree_print.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kablo_test {

using namespace kablo;

// The current streams are saved before being replaced, so the destructor can put them back.
Captured::Captured()
    : out_(open_memstream(&out_buf_, &out_len_)),
      err_(open_memstream(&err_buf_, &err_len_)),
      saved_out_(std_streams.out),
      saved_err_(std_streams.err)
{
    std_streams.out = out_;
    std_streams.err = err_;
}

Captured::~Captured()
{
    // The old streams go back before the memory streams close, so nothing is written to a closed
    // stream.
    std_streams.out = saved_out_;
    std_streams.err = saved_err_;
    std::fclose(out_);
    std::fclose(err_);
    std::free(out_buf_);
    std::free(err_buf_);
}

std::string Captured::out()
{
    // Flushing updates the buffer and length that open_memstream maintains, so everything written
    // so far is returned.
    std::fflush(out_);
    return std::string(out_buf_, out_len_);
}

std::string Captured::err()
{
    std::fflush(err_);
    return std::string(err_buf_, err_len_);
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kablo-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the writable pattern buffer is passed.
    dir_ = mkdtemp(pattern.data());
}

TempDir::~TempDir() { std::filesystem::remove_all(dir_); }

std::string TempDir::write(const std::string& name, const std::string& content) const
{
    std::string p = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

void KabloTest::SetUp()
{
    printflags = 0;
    debugf = 0;
    spid_marker = ' ';
    // Dropping the tree and data-file state left by an earlier test makes each test start empty.
    tree_release();
    cfgfile_free();
}

void KabloTest::TearDown()
{
    tree_release();
    cfgfile_free();
    printflags = 0;
    debugf = 0;
    spid_marker = ' ';
}

int KabloTest::load_data(const std::string& text)
{
    // Each call rewrites the same kablo.dat.
    return read_cfgfile(tmp.write("kablo.dat", text).c_str());
}

void KabloTest::parse_text(const std::string& dump)
{
    FILE* f = std::fopen(tmp.write("dump.xml", dump).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    parse(f);
    std::fclose(f);
}

void KabloTest::build(const std::string& data, const std::string& dump)
{
    load_data(data);
    parse_text(dump);
    // The passes run in the order filter, mark, index, after both the data file and the dump are
    // loaded.
    do_filter(node_root);
    do_mark(node_root);
    do_index(node_root);
}

std::string KabloTest::listing()
{
    return printed([](FILE* f) { do_print(node_root, f); });
}

std::string printed(const std::function<void(FILE*)>& print)
{
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    print(f);
    // The stream is closed before buf and len are read, so they hold all the output.
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Recurses into children and attributes; for a node a with value "1" and one child b, the result
// is a="1"(b).
std::string shape(const node* list)
{
    std::string s;
    for (const node* n = list; n; n = n->next) {
        if (!s.empty())
            s += ' ';
        s += n->name;
        if (n->value)
            s += "=\"" + *n->value + "\"";
        if (n->child)
            s += "(" + shape(n->child) + ")";
        if (n->attrs)
            s += "{" + shape(n->attrs) + "}";
    }
    return s;
}

}  // namespace kablo_test
