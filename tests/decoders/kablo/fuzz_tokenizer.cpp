// libFuzzer target: any bytes as a dump, with and without the -n and -p switches.
#include "passes.h"
#include "settings.h"
#include "tokenizer.h"

#include <cstdint>
#include <cstdio>

namespace {

FILE* null_stream()
{
    static FILE* f = std::fopen("/dev/null", "w");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    kablo::std_streams.err = null_stream();
    kablo::printflags = (data[0] & 1 ? kablo::PF_PREFIX : 0) | (data[0] & 2 ? kablo::PF_ATTRS_APART : 0);
    FILE* in = std::tmpfile();
    if (!in)
        return 0;
    std::fwrite(data + 1, 1, size - 1, in);
    std::rewind(in);
    kablo::parse(in);
    std::fclose(in);
    kablo::do_filter(kablo::node_root);
    kablo::do_mark(kablo::node_root);
    kablo::do_index(kablo::node_root);
    kablo::tree_release();
    return 0;
}
