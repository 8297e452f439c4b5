#!/bin/sh
# The same support session on the demo storage processor as a 32-bit target: the array's records
# laid out for the first platform's newest flavour by demo_sp32 and read by the older build through
# its library, with the commands of demo/sp32/commands.txt.
set -eu
build=$(cd "$1" && pwd)
top=$(pwd)
work="$build/demo-sp32-session"
rm -rf "$work"
mkdir -p "$work"
"$build/demo/demo_sp32" "$top/demo/sp32/globals.txt" "$build/demo-sp32" "$work/sp-a.img"
cd "$work"
echo "--- trelvo32 -i l -f demo/sp32/commands.txt"
printf 'q\n' | JTRACE_IMAGE="$work/sp-a.img" TESSAN_REGISTRY="$work/registry.ini" \
    TRELVO_EXTENSION_DIR="$build/lib" TRELVO_JTRACE_OPEN_ATTEMPTS=1 \
    "$build/console_host/older/trelvo32" -i l -f "$top/demo/sp32/commands.txt"
