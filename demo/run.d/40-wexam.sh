#!/bin/sh
# Access-log duration report over the sample collection: both storage processors' logs,
# with SP A's rotated parts (one plain, one gzip-compressed) found through -z.
set -eu
build=$(cd "$1" && pwd)
logs="$build/demo-logs"
sh demo/logs/prepare.sh "$logs"
wexam="$build/decoders/wexam/wexam"
echo "--- wexam -z spa/access_log spb/access_log"
(cd "$logs" && "$wexam" -z spa/access_log spb/access_log)
echo "--- wexam -z -i 1800 -f 60 -x -o wexam-report.txt spa/access_log"
(cd "$logs" && "$wexam" -z -i 1800 -f 60 -x -o wexam-report.txt spa/access_log && cat wexam-report.txt)
