#!/bin/sh
# Builds the dump scanner's fuzz target with clang-14's libFuzzer (with ASan and UBSan)
# and runs it. Not part of `make test`.
#
#   decoders/tamsk/fuzz/run-fuzz.sh [seconds] [build folder]
#
# Defaults: 60 seconds, build-tamsk-fuzz beside the sources. The corpus is kept in
# <build folder>/corpus and seeded with the demo dump; crashes land in <build folder>.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
seconds=${1:-60}
out=${2:-$top/build-tamsk-fuzz}
mkdir -p "$out/corpus"

sources=""
for f in "$here"/../*.cpp; do
    [ "$(basename "$f")" = main.cpp ] || sources="$sources $f"
done
# shellcheck disable=SC2086
clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$here/.." $sources "$here/scanner_fuzz.cpp" -o "$out/tamsk_scanner_fuzz"

# Seed: print mask 0x4f with the trace bit, then the demo dump.
if [ ! -e "$out/corpus/demo" ]; then
    { printf '\117\001'; perl "$top/demo/tamsk/hex-to-dump.pl" "$top/demo/tamsk/sample-dump.hex"; } \
        > "$out/corpus/demo"
fi
cd "$out"
./tamsk_scanner_fuzz -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus
