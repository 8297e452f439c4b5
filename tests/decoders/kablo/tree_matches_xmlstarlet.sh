#!/bin/sh
# Checks that the unfiltered tree kablo prints for a dump lists the same elements, in the same order,
# as `xmlstarlet el -v`, and the same attributes with the same values (attributes are child nodes).
# Usage: tree_matches_xmlstarlet.sh <kablo> <dump>
set -eu
kablo=$1
dump=$2
command -v xmlstarlet >/dev/null || { echo "xmlstarlet is not installed (scripts/install-deps)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

: >"$work/empty.dat"
"$kablo" -c "$work/empty.dat" "$dump" >"$work/tree"
xmlstarlet el -v "$dump" >"$work/elements"

# One line per expected node: "E /path" for an element, "A /path/name: value" for an attribute.
awk '{
    line = $0
    open = index(line, "[")
    if (open == 0) { print "E /" line; next }
    path = "/" substr(line, 1, open - 1)
    print "E " path
    rest = substr(line, open + 1, length(line) - open - 1)
    while (length(rest) > 0) {
        if (substr(rest, 1, 1) != "@") { print "bad attribute list: " line > "/dev/stderr"; exit 2 }
        eq = index(rest, "=")
        name = substr(rest, 2, eq - 2)
        quote = substr(rest, eq + 1, 1)
        rest = substr(rest, eq + 2)
        endq = index(rest, quote)
        print "A " path "/" name ": " substr(rest, 1, endq - 1)
        rest = substr(rest, endq + 1)
        if (substr(rest, 1, 5) == " and ") rest = substr(rest, 6)
    }
}' "$work/elements" >"$work/expected"

awk -v tree="$work/tree" '
    NR == FNR { kind[FNR] = substr($0, 1, 1); want[FNR] = substr($0, 3); n = FNR; next }
    { got[FNR] = $0; m = FNR }
    END {
        bad = 0
        if (n != m) { printf "kablo printed %d nodes, xmlstarlet lists %d\n", m, n; bad = 1 }
        for (i = 1; i <= n && i <= m; i++) {
            line = got[i]
            if (kind[i] == "E") { cut = index(line, ": "); line = cut ? substr(line, 1, cut - 1) : line }
            if (line != want[i]) { printf "node %d: kablo \"%s\", expected \"%s\"\n", i, got[i], want[i]; bad = 1 }
        }
        exit bad
    }' "$work/expected" "$work/tree"
echo "$(wc -l <"$work/expected") nodes agree"
