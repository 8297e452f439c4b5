# Independent bucket count of access logs, for cross-checking the duration report.
#
# Stage 1 (-v stage=1) reads log lines "[tag] <usecs> ... [dd/Mon/yyyy:hh:mm:ss zone] ..."
# and prints "<epoch> <usecs> <time text>" per request (local time, as mktime reads it).
# Stage 2 (-v stage=2 -v interval=N -v filter=N) reads those lines sorted by epoch, equal
# epochs by duration and then by time text, and prints one row per bucket and a totals row, in
# the report's row format.
#
#   zcat -f LOGS | awk -v stage=1 -f bucket_count.awk | LC_ALL=C sort -k1,1n -k2,2n -k3 |
#       awk -v stage=2 -v interval=600 -v filter=0 -f bucket_count.awk

stage == 1 {
    a = index($0, "[")
    if (a == 0)
        next
    rest = substr($0, a)
    b = index(rest, "]")
    dur = substr(rest, b + 2)
    sp = index(dur, " ")
    if (sp > 0)
        dur = substr(dur, 1, sp - 1)
    after = substr(rest, 2)
    c = index(after, "[")
    stamp = substr(after, c + 1)
    stamp = substr(stamp, 1, index(stamp, "]") - 1)
    mon = (index("JanFebMarAprMayJunJulAugSepOctNovDec", substr(stamp, 4, 3)) + 2) / 3
    epoch = mktime(substr(stamp, 8, 4) " " mon " " substr(stamp, 1, 2) " " \
                   substr(stamp, 13, 2) " " substr(stamp, 16, 2) " " substr(stamp, 19, 2))
    print epoch, dur + 0, stamp
    next
}

function start(text) {
    first = text
    n = 0
    skipped = 0
    for (k = 0; k < 6; k++)
        cls[k] = 0
}

function row(label, count, c0, c1, c2, c3, c4, c5) {
    printf "%-27s   %8d  %6d %6d %6d %6d %6d %6d\n", label, count, c0, c1, c2, c3, c4, c5
}

function flush() {
    if (!(exclude && skipped >= n))
        row(first, n, cls[0], cls[1], cls[2], cls[3], cls[4], cls[5])
    total += n
    for (k = 0; k < 6; k++)
        tcls[k] += cls[k]
}

stage == 2 {
    t = $1 + 0
    d = $2 + 0
    text = substr($0, length($1) + length($2) + 3)
    if (NR == 1) {
        limit = t + interval
        start(text)
    } else if (t >= limit) {
        flush()
        limit += interval
        start(text)
    }
    n++
    s = int(d / 1000000)
    if (s < filter)
        skipped++
    else if (s <= 60)
        cls[0]++
    else {
        k = int((s - 1) / 60)
        cls[k > 5 ? 5 : k]++
    }
}

END {
    if (stage == 2 && NR > 0) {
        flush()
        row("Totals", total, tcls[0], tcls[1], tcls[2], tcls[3], tcls[4], tcls[5])
    }
}
