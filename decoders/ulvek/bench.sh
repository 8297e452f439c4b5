#!/bin/sh
# Benchmark of ulvek's memory (not a test; CI does not run it).
#
#   decoders/ulvek/bench.sh BUILD_DIR [SIZE_MIB] [WORK_DIR]
#
# Writes a login-accounting file of about SIZE_MIB MiB (default 100) in WORK_DIR (default a new
# folder under /tmp, removed at the end): a boot before every thousand logins, each login
# followed by its logout, in the C library's 384-byte record layout. Runs ulvek on it plainly, with -C (pairing) and
# with -C -H -A, the report going to /dev/null, and prints each run's peak resident memory
# (GNU time's %M) against the file's size. The target is a peak within 1.5 times the input.
set -eu
build=$(cd "$1" && pwd)
size_mib=${2:-100}
work=${3:-}
ulvek="$build/decoders/ulvek/ulvek"
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is not installed" >&2; exit 1; }
if [ -z "$work" ]; then
    work=$(mktemp -d /tmp/ulvek-bench.XXXXXX)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
wtmp="$work/wtmp"

echo "generating about $size_mib MiB of login records in $wtmp"
perl -e '
    my ($records) = @ARGV;
    # type, pid, line, id, user, host, termination, exit, session, seconds, microseconds,
    # address, unused: 384 bytes.
    sub rec { pack("l< l< a32 a4 a32 a256 s< s< l< l< l< a16 a20", @_, "") }
    my $t = 1709280000;
    my ($n, $pairs) = (0, 0);
    while ($n < $records) {
        if ($pairs++ % 1000 == 0) {
            print rec(2, 0, "~", "~~", "reboot", "6.1.0-spa", 0, 0, 0, $t, 0, "");
            $n++;
        }
        my $pid = 1000 + $n % 30000;
        my $tty = "pts/" . ($n % 40);
        my $addr = pack("C4", 10, 0, ($n >> 8) & 255, $n & 255);
        print rec(7, $pid, $tty, substr($tty, -4), "admin", "10.0.0.1", 0, 0, 0, $t, 0, $addr);
        $t += 1 + $n % 7;
        print rec(8, $pid, $tty, substr($tty, -4), "admin", "", 0, 0, 0, $t + 300, 0, "");
        $n += 2;
    }
' $((size_mib * 1048576 / 384)) >"$wtmp"
bytes=$(wc -c <"$wtmp")
echo "input: $bytes bytes"

# Runs ulvek with the given options; prints the peak resident memory and its ratio to the input.
peak() {
    kib=$(/usr/bin/time -f "%M" "$ulvek" -o /dev/null "$@" "$wtmp" 2>&1 >/dev/null | tail -n 1)
    awk -v k="$kib" -v b="$bytes" -v what="$*" 'BEGIN {
        printf "ulvek %-10s peak %8d KiB   %.2f times the input\n", what, k, k * 1024 / b
    }'
}
peak
peak -C
peak -C -H -A
