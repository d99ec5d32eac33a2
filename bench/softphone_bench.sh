#!/usr/bin/env bash
# The softphone line source on a PulseAudio server of its own: CPU while watching with no call
# (goal under 0.5 % of one core), the time from a softphone's stream opening to its recording
# running (goal under 300 ms), and how much of the far end's first second is recorded (goal all).
#   bash bench/softphone_bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target softphone_bench >/dev/null
source bench/pulse_server.sh
pactl load-module module-sine-source source_name=mic rate=11025 frequency=1000 >/dev/null
"$BUILD/bench/softphone_bench"
