#!/usr/bin/env bash
# CPU use of the main menu left alone: starts the game on a virtual X server, waits until the
# menu is up, then reads the process's user and system time from /proc/PID/stat over a window
# of SECONDS (20 by default) and prints it as a share of one core.
#
#   bench/menu_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-20}
work=$(mktemp -d)
trap 'kill "$game" "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null 3>"$work/display" &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -n1 "$work/display")"

mkdir -m 700 "$work/run"
DISPLAY=$display SDL_AUDIODRIVER=dummy TEZBROLIN_REGISTRY="$work/user.reg" XDG_RUNTIME_DIR="$work/run" \
  "$build/bin/tezbrolin" >"$work/log" 2>&1 &
game=$!
sleep 4  # start-up and the first frames of the menu

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
  'BEGIN { printf "main menu left alone: %.2f%% of a core over %d s\n", 100 * (a - b) / t / s, s }'
