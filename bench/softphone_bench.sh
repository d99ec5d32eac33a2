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
# The microphone: what a sink of its own plays (a source with the latency its clients ask for,
# as a sound card's is; the sine source hands over its first two seconds at once).
pactl load-module module-null-sink sink_name=micsink >/dev/null
pactl load-module module-remap-source source_name=mic master=micsink.monitor >/dev/null
sox -n -r 11025 -c 1 -b 16 "$T/mic.wav" synth 120 sine 1000 vol 0.5
paplay --latency-msec=40 -d micsink "$T/mic.wav" &
"$BUILD/bench/softphone_bench"
