#!/bin/sh
# Tree of the bundled configuration dump under the rules of kablo.dat (read from beside the program):
# storage processors, disks and logical units are shown by their keys, index children are hidden.
set -eu
build=$1
kablo="$build/decoders/kablo/kablo"
echo "--- kablo -i demo/kablo/array-dump.xml"
"$kablo" -i demo/kablo/array-dump.xml
