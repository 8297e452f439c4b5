#!/bin/sh
# Copies the sample log collection to $1 and makes its binary parts there: the compressed
# rotated access log (gzip -n, so its bytes do not depend on when it was made) and the
# login-accounting files (utmpdump -r, so their layout is the C library's own).
set -eu
src=$(cd "$(dirname "$0")" && pwd)
dst=$1
rm -rf "$dst"
mkdir -p "$dst"
cp -R "$src/spa" "$src/spb" "$dst/"
gzip -n "$dst/spa/access_log.1"
for sp in spa spb; do
    utmpdump -r <"$dst/$sp/wtmp.txt" >"$dst/$sp/wtmp" 2>/dev/null
    rm "$dst/$sp/wtmp.txt"
done
