#!/bin/sh
# Trelvo in the local role on the demo storage processor: an image of the demo driver modules
# (built with the target toolchain) and of part of its physical memory, the 64-bit-target
# extension loaded from the build, and the commands of demo/trelvo/commands.txt, whose last
# part the console also writes to trelvo-demo.log (its lines end in CR LF, shown as ^M).
set -eu
build=$(cd "$1" && pwd)
top=$(pwd)
work="$build/demo-trelvo"
modules="$build/demo-target"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# The kernel's shared data page (tick count) and a cache page as the driver left it.
head -c 4096 /dev/zero > shared-data.bin
printf 'CACHE PAGE 0x10000000  SP A  LUN 12  dirty\n' > cache-page.bin
truncate -s 4096 cache-page.bin
"$build/platform/jtrace/jtimage" create sp-a.img \
    --module "0xfffff80001000000:$modules/veridador.sys" \
    --module "0xfffff80000400000:$modules/nt.sys" \
    --region "virtual:0xfffff78000000000:shared-data.bin" \
    --region "physical:0x40000000:cache-page.bin"
echo "--- trelvo -i l -f commands.txt"
printf 'q\n' | JTRACE_IMAGE="$work/sp-a.img" TESSAN_REGISTRY="$work/registry.ini" \
    TRELVO_EXTENSION_DIR="$build/lib" TRELVO_JTRACE_OPEN_ATTEMPTS=1 \
    "$build/console_host/trelvo" -i l -f "$top/demo/trelvo/commands.txt"
echo "--- the start of trelvo-demo.log"
head -n 4 trelvo-demo.log | cat -A
