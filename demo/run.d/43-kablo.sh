#!/bin/sh
# Tree of the bundled configuration dump under the rules of kablo.dat (read from beside the program):
# storage processors, disks and logical units are shown by their keys, index children are hidden.
# Then the same dump as reports: the default list, and a few reports named one by one.
set -eu
build=$1
kablo="$build/decoders/kablo/kablo"
echo "--- kablo -i demo/kablo/array-dump.xml"
"$kablo" -i demo/kablo/array-dump.xml
echo "--- kablo -r demo/kablo/array-dump.xml"
"$kablo" -r demo/kablo/array-dump.xml
echo "--- kablo -R storagegroup -R iomodule -R thinpool -R schedule -R hotspare demo/kablo/array-dump.xml"
"$kablo" -R storagegroup -R iomodule -R thinpool -R schedule -R hotspare demo/kablo/array-dump.xml
