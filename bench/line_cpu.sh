#!/usr/bin/env bash
# The program's CPU share while it listens to two telephone lines through the line adapter, idle
# and with a call on each at once, on a PulseAudio server of its own whose default input is the
# monitor of the null sink the lines are played into (remapped as an input of its own). Targets: under 1 % of one core idle,
# under 3 % with two calls.
#   bash bench/line_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
SECONDS_PER_PHASE=${2:-30}
cmake --build "$BUILD" --target line_cpu >/dev/null
source bench/pulse_server.sh
# The null sink's monitor as the only input (audio inputs list no monitors: it is remapped).
pactl load-module module-remap-source source_name=lines master=nullsink.monitor channels=2 \
    channel_map=front-left,front-right >/dev/null
pactl set-default-source lines
pactl unload-module module-sine-source
"$BUILD/bench/line_cpu" "$SECONDS_PER_PHASE"
