#!/usr/bin/env bash
# The program over 100,000, 1,000,000 and 3,000,000 calls beside sqlite3 on the same rows (an
# unindexed table, see bench/calls_compare.sh). A row per number of calls:
#   file      Calls.d and calls.db, in MiB;
#   RSS       the program's VmRSS a second after its start (its peak VmHWM in brackets) against
#             sqlite3's peak RSS (/usr/bin/time) showing the first screen of the folder shown at
#             start; then RSS / Calls.d and (RSS - 60 MiB) / Calls.d (the aim at 1,000,000
#             calls: at most 1.5);
#   start     from the process's start to the logger grid shown with its rows (the CPU seconds
#             until then in brackets), median of RUNS starts after one first start, against
#             sqlite3 opening calls.db and printing that screen: the logger's columns of the
#             newest 40 calls of the folder (ORDER BY rowid DESC LIMIT 40);
#   search    the search page's Memo "Contains" search for "order", click to the search grid
#             shown with its rows (median of 3 clicks, median over the starts), against sqlite3
#             running the same SELECT * with Memo LIKE '%order%' (its rows to /dev/null);
#   export    "Export data" (tab) against sqlite3 -separator (export_commands).
# sqlite3's times are those of a new process each (`measure`: median wall time of RUNS runs).
#
# The program's figures come from bench/calls_scale, a driver linking the program's modules
# (pelm_app) and starting them as the executable does, offscreen, in a home of its own whose data
# folder holds the generated Calls.d with a copy in backupDB (as after a first start) and a
# folder tree whose first root holds about 5 % of the calls. Its memory is read before the search.
#
#   bash bench/calls_scale.sh [CALLS ...]     (default 100000 1000000 3000000; BUILD_DIR picks the
#                                              build folder, RUNS the runs of each timing, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100000 1000000 3000000)
for n in "${SIZES[@]}"; do
    [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "calls_scale.sh: not a number of calls: $n" >&2; exit 2; }
done
export RUNS=${RUNS:-5}
export BUILD_DIR=${BUILD_DIR:-build}
SEARCH_TEXT=order

# One row of figures for RECORDS calls, as name=value words.
measure_size() {
    source bench/calls_compare.sh
    local scale=$BUILD_DIR/bench/calls_scale home=$WORK/home log=$WORK/calls_scale.log
    echo "calls=$RECORDS file=$(stat -c %s "$WORK/Calls.d") db=$(stat -c %s "$WORK/calls.db")"

    local folder
    folder=$("$scale" prepare "$home" "$WORK/Calls.d")
    # The first start makes the settings and the other tables; it is not counted.
    "$scale" start "$home" "$(date +%s%N)" 1 "$SEARCH_TEXT" >/dev/null 2>"$log" || {
        cat "$log" >&2
        return 1
    }
    local i runs=$WORK/starts
    for ((i = 0; i < RUNS; i++)); do
        "$scale" start "$home" "$(date +%s%N)" 3 "$SEARCH_TEXT" >>"$runs" 2>"$log" || {
            cat "$log" >&2
            return 1
        }
    done
    # The medians of the starts' figures, by name.
    python3 - "$runs" <<'EOF'
import statistics, sys
runs = [dict(zip(l.split()[::2], map(float, l.split()[1::2]))) for l in open(sys.argv[1])]
print(" ".join("%s=%s" % (k, statistics.median(r[k] for r in runs)) for k in runs[0]))
EOF

    local screen="SELECT Channel, Date, startTime, stopTime, inOut, dtmf, callerID, Memo, mediumLabel FROM calls WHERE FolderId = '$folder' ORDER BY rowid DESC LIMIT 40"
    /usr/bin/time -f %M -o "$WORK/rss" sqlite3 "$WORK/calls.db" "$screen" >/dev/null
    echo "sq_rss_kb=$(cat "$WORK/rss") sq_start=$($measure sqlite3 "$WORK/calls.db" "$screen" | cut -d' ' -f1)"
    local search="SELECT * FROM calls WHERE Memo LIKE '%$SEARCH_TEXT%'"
    echo "sq_found=$(sqlite3 "$WORK/calls.db" "SELECT count(*) FROM calls WHERE Memo LIKE '%$SEARCH_TEXT%'")" \
        "sq_search=$($measure sqlite3 -cmd ".output /dev/null" "$WORK/calls.db" "$search" | cut -d' ' -f1)"
    export_commands 0
    echo "export=$($measure "${OURS_EXPORT[@]}" | cut -d' ' -f1)" \
        "sq_export=$($measure "${SQLITE_EXPORT[@]}" | cut -d' ' -f1)"
    echo "how=${how// /_}"
}

bash scripts/deps.sh
[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja
cmake --build "$BUILD_DIR" --target calls_scale export_calls >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
rows=()
for n in "${SIZES[@]}"; do
    rows+=("$(RECORDS=$n measure_size | tr '\n' ' ')") || exit 1
done

python3 - "${rows[@]}" <<'EOF'
import sys
MiB = 1024 * 1024
print("timing: %s; each sqlite3 figure a new process" % dict(w.split("=", 1) for w in sys.argv[1].split())["how"].replace("_", " "))
head = ("calls", "Calls.d", "calls.db", "RSS (peak)", "sqlite3", "RSS/file", "(RSS-60)/file",
        "start ms (CPU s)", "sqlite3", "search ms", "sqlite3", "export ms", "sqlite3")
form = "%9s | %7s %8s | %13s %7s | %8s %13s | %16s %7s | %9s %7s | %9s %7s"
print("sizes and RSS in MiB; ours, then sqlite3's")
print(form % head)
for row in sys.argv[1:]:
    v = dict(w.split("=", 1) for w in row.split())
    f = lambda k: float(v[k])
    file, rss = f("file") / MiB, f("rss_kb") / 1024
    if f("found") != f("sq_found"):
        print("warning: %s calls: the search found %d, sqlite3 %d" % (v["calls"], f("found"), f("sq_found")))
    print(form % (
        "{:,}".format(int(v["calls"])), "%.1f" % file, "%.1f" % (f("db") / MiB),
        "%.0f (%.0f)" % (rss, f("hwm_kb") / 1024), "%.1f" % (f("sq_rss_kb") / 1024),
        "%.2f" % (rss / file), "%.2f" % ((rss - 60) / file),
        "%.0f (%.2f)" % (f("start_ms"), f("start_cpu_s")), v["sq_start"],
        "%.0f" % f("search_ms"), v["sq_search"], v["export"], v["sq_export"]))
EOF
