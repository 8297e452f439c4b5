#!/bin/sh
# A support session on the demo storage processor, 64-bit target: SP A of a small array laid out
# in the demo driver modules by demo_sp64, read through the 64-bit-target extension with the
# commands of demo/sp64/commands.txt.
set -eu
build=$(cd "$1" && pwd)
top=$(pwd)
work="$build/demo-sp64-session"
rm -rf "$work"
mkdir -p "$work"
"$build/demo/demo_sp64" "$build/demo-sp64" "$work/sp-a.img"
cd "$work"
echo "--- trelvo -i l -f demo/sp64/commands.txt"
printf 'q\n' | JTRACE_IMAGE="$work/sp-a.img" TESSAN_REGISTRY="$work/registry.ini" \
    TRELVO_EXTENSION_DIR="$build/lib" TRELVO_JTRACE_OPEN_ATTEMPTS=1 \
    "$build/console_host/trelvo" -i l -f "$top/demo/sp64/commands.txt"
