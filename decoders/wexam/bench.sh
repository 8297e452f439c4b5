#!/bin/sh
# Benchmark of wexam (not a test; CI does not run it).
#
#   decoders/wexam/bench.sh BUILD_DIR [SIZE_MIB] [WORK_DIR]
#
# Generates an access log of about SIZE_MIB MiB (default 1024) in WORK_DIR (default a new
# folder under /tmp, removed at the end), compresses a copy with gzip, and times:
#   wexam on the plain log           and   awk doing the same bucket count on it
#   wexam on the compressed log      and   zcat alone, and zcat piped into the awk count
# then prints each time and the ratios. The awk count is the test suite's independent one
# (tests/decoders/wexam/bucket_count.awk: extract, sort by time, bucket).
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
size_mib=${2:-1024}
work=${3:-}
wexam="$build/decoders/wexam/wexam"
count_awk="$top/tests/decoders/wexam/bucket_count.awk"
if [ -z "$work" ]; then
    work=$(mktemp -d /tmp/wexam-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/plain" "$work/gz"
export TZ=UTC LC_ALL=C

echo "generating about $size_mib MiB of access log in $work"
awk -v bytes=$((size_mib * 1048576)) 'BEGIN {
    srand(1); t = 1709287200; n = 0; second = -1
    while (n < bytes) {
        t += int(rand() * 1.3)
        if (t != second) { stamp = strftime("%d/%b/%Y:%H:%M:%S", t, 1); second = t }
        r = rand()
        d = r < 0.9 ? int(rand() * 2000000) : int(rand() * 420000000)
        line = sprintf("[web1] %d 10.1.2.%d - admin [%s +0000] \"GET /api/v1/item/%d HTTP/1.1\" 200 %d",
                       d, int(rand() * 250), stamp, int(rand() * 100000), int(rand() * 90000))
        print line
        n += length(line) + 1
    }
}' >"$work/plain/access_log"
gzip -n -c "$work/plain/access_log" >"$work/gz/access_log.gz"
ls -l "$work/plain/access_log" "$work/gz/access_log.gz"

# Runs a command line, discarding its output; prints the seconds it took.
seconds() {
    start=$(date +%s.%N)
    sh -c "$1" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

awk_count="awk -v stage=1 -f '$count_awk' | sort -s -n -k1,1 | awk -v stage=2 -v interval=600 -v filter=0 -f '$count_awk'"
t_wexam=$(seconds "'$wexam' '$work/plain/access_log'")
t_awk=$(seconds "<'$work/plain/access_log' $awk_count")
t_wexam_gz=$(seconds "'$wexam' '$work/gz/access_log'")
t_zcat=$(seconds "zcat '$work/gz/access_log.gz'")
t_awk_gz=$(seconds "zcat '$work/gz/access_log.gz' | $awk_count")

awk -v w="$t_wexam" -v a="$t_awk" -v wg="$t_wexam_gz" -v z="$t_zcat" -v ag="$t_awk_gz" 'BEGIN {
    printf "plain:      wexam %8.2f s   awk count %8.2f s   wexam/awk  %.2f\n", w, a, w / a
    printf "compressed: wexam %8.2f s   zcat      %8.2f s   wexam/zcat %.2f\n", wg, z, wg / z
    printf "            wexam %8.2f s   zcat|awk  %8.2f s   wexam/awk  %.2f\n", wg, ag, wg / ag
}'
