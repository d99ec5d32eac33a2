#!/usr/bin/env bash
# The ThreadSanitizer build (PELM_TSAN=ON) of the layers whose classes are used from worker
# threads (the event log, the tables, the record steps of workers, the alarm queue and the alarm
# e-mail, the storage runs, the long jobs of core_tests' BackgroundJob and browsing_tests'
# printing, copying and export), and their tests. Qt is not built with the sanitizer:
# tests/tsan.supp hides hand-overs inside Qt's own libraries only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
JOBS=$(nproc)
TARGETS=(core_tests database_tests browsing_tests alarms_tests alarms_mail_tests storage_tests)
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELM_TSAN=ON -DPELM_BENCH=OFF
cmake --build build-tsan -j "$JOBS" --target "${TARGETS[@]}"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"
export QT_QPA_PLATFORM=offscreen
# Each test of a program on its own. Once a test program has started a process (QProcess, whose
# way of starting it the sanitizer does not follow), ThreadSanitizer no longer sees the main
# thread's locking, so every later hand-over between the main thread and a worker is reported as
# a race (a test that follows one with a process fails, the same test alone passes). The browsing
# tests start processes (the export's checker, pdftotext, stand-ins for xdg-email) and hand work
# to workers (printing, copying, exporting), so each runs in a process of its own.
each_test() {
    local bin=$1 suite test
    "$bin" --gtest_list_tests | while IFS= read -r line; do
        case "$line" in
            " "*)
                test=${line%%#*}
                test=${test// /}
                if ! out=$("$bin" --gtest_filter="$suite$test" 2>&1); then
                    echo "$out"
                    exit 1
                fi
                echo "$suite$test: ok" ;;
            *) suite=${line%%#*}; suite=${suite// /} ;;
        esac
    done
}
for t in "${TARGETS[@]}"; do
    bin=$(find build-tsan/tests -type f -name "$t" -perm -u+x | head -n 1)
    echo "== ThreadSanitizer: $t"
    case "$t" in
        browsing_tests) each_test "$bin" ;;
        *) "$bin" ;;
    esac
done
