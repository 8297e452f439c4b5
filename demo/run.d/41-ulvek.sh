#!/bin/sh
# Login history of both storage processors from the sample collection: every record of SP A,
# then both SPs tagged, with sessions and uptimes paired.
set -eu
build=$(cd "$1" && pwd)
logs="$build/demo-logs"
[ -f "$logs/spa/wtmp" ] || sh demo/logs/prepare.sh "$logs"
ulvek="$build/decoders/ulvek/ulvek"
echo "--- ulvek -A spa/wtmp"
(cd "$logs" && "$ulvek" -A spa/wtmp)
echo "--- ulvek -H -C -A spa/wtmp -B spb/wtmp"
(cd "$logs" && "$ulvek" -H -C -A spa/wtmp -B spb/wtmp)
