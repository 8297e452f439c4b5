#!/bin/sh
# Decodes the bundled drive statistics dump: the standard report, then the write amplification.
set -eu
build=$1
work=$build/demo-tamsk
mkdir -p "$work"
perl demo/tamsk/hex-to-dump.pl demo/tamsk/sample-dump.hex > "$work/sample.dump"
echo "--- tamsk sample.dump"
"$build/decoders/tamsk/tamsk" "$work/sample.dump"
echo "--- tamsk -m 39 sample.dump"
"$build/decoders/tamsk/tamsk" -m 39 "$work/sample.dump"
