#!/usr/bin/env bash
# The program's CPU share while it listens to two telephone lines through the line adapter, idle
# and with a call on each at once, on a PulseAudio server of its own whose default input is the
# monitor of the null sink the lines are played into. Targets: under 1 % of one core idle,
# under 3 % with two calls.
#   bash bench/line_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SECONDS_PER_PHASE=${2:-30}
cmake --build "$BUILD" --target line_cpu >/dev/null
source bench/pulse_server.sh
pactl set-default-source nullsink.monitor
"$BUILD/bench/line_cpu" "$SECONDS_PER_PHASE"
