#!/bin/sh
# The analysis driver over the sample log collection: the demo tools directory (with the
# decoders that were built copied in beside it), user, home and temporary directories, all
# inside the build folder. It prints the configured help; then the directory check picks the
# storage-processor configuration, which runs wexam, ulvek and a Perl summary in the embedded
# interpreter and writes the report.
set -eu
build=$1
work=$build/demo-hessel
rm -rf "$work"
mkdir -p "$work/user" "$work/home" "$work/temp"
cp -R demo/hessel/tools "$work/tools"
for decoder in wexam ulvek; do
    if [ -x "$build/decoders/$decoder/$decoder" ]; then
        cp "$build/decoders/$decoder/$decoder" "$work/tools/"
    fi
done
sh demo/logs/prepare.sh "$work/logs"
hessel="$build/analysis_driver/hessel"
run_hessel() {
    (cd "$work/logs" && "$hessel" -C "$work/tools/hessel.cfg" -BD "$work/tools" -UD "$work/user" \
        -HD "$work/home" -TD "$work/temp" "$@")
}
echo "--- hessel -help"
run_hessel -help
echo "--- hessel -r"
run_hessel -r
echo "--- hessel -f"
run_hessel -f
echo "--- Vedrix_report.txt"
cat "$work/logs/Vedrix_report.txt"
echo "--- Vedrix_run.log"
cat "$work/logs/Vedrix_run.log"
