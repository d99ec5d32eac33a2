#!/usr/bin/env bash
# "Export data" of 100,000 calls in each format, the program's own export against sqlite3 writing
# the same rows (see export_commands in bench/calls_compare.sh). Median wall time and mean CPU
# time.
#
#   bench/compare_export.sh [RECORDS]        (BUILD_DIR picks the build folder; default "build")
set -euo pipefail
cd "$(dirname "$0")/.."
RECORDS=${1:-100000}
source bench/calls_compare.sh
cmake --build "$BUILD_DIR" --target export_calls >/dev/null

echo "timing: $how (each a new process); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-44s %10s %10s   %-30s %10s %10s\n' "" "wall ms" "CPU ms" "" "wall ms" "CPU ms"
for format in 0 1 2 3; do
    export_commands $format
    ours=$($measure "${OURS_EXPORT[@]}")
    theirs=$($measure "${SQLITE_EXPORT[@]}")
    printf '  %-44s %10s %10s   %-30s %10s %10s\n' "export_calls ($EXPORT_NAME)" $ours \
        "sqlite3 ($EXPORT_NAME)" $theirs
done
