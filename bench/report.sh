#!/usr/bin/env bash
# One table of the game's speed from one run: the world tick of a shipped level, 1,000 balls at
# constant density, a drawn frame (Google Benchmark), tezbrolin-sim's ticks per second, and the
# real program under a virtual X server: exec to the first drawn main menu, CPU on the still menu
# and in play (with and without audio), wake-ups, memory (PSS) on the menu and in play, and frame
# pacing in play.
#
#   bench/report.sh [BUILD_DIR] [SECONDS]     SECONDS: each CPU window (20 by default)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
bin="$build/bin"
work=$(mktemp -d)
game=
xvfb=
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

row() { printf '| %-44s | %14s | %-22s |\n' "$1" "$2" "$3"; }

# --- Google Benchmark -------------------------------------------------------------------------
"$bin/tzb_bench" --benchmark_filter='^(ShippedLevelTick/[012]|ShippedLevelFrame/[01]|WorldTickSameDensity/1000|DrawnFrame)$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json \
  >"$work/bench.json" 2>/dev/null
# The CPU time of a benchmark's median aggregate.
median() {
  awk -v n="\"$1_median\"," '$1 == "\"name\":" { hit = ($2 == n) } hit && $1 == "\"cpu_time\":" { sub(",", "", $2); printf "%.1f", $2; exit }' \
    "$work/bench.json"
}

# --- tezbrolin-sim ---------------------------------------------------------------------------
sim_ticks=100000
subject=$(cd "$bin/Resource" && ls -1 ./*.ig | head -n1)
subject=${subject#./}
sim_start=$(date +%s%N)
"$bin/tezbrolin-sim" --subject "$subject" --autopilot --again --ticks "$sim_ticks" >/dev/null
sim_ns=$(($(date +%s%N) - sim_start))

# --- the real program under Xvfb --------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null 3>"$work/display" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")" SDL_AUDIODRIVER=dummy TEZBROLIN_TRACE=1
export TEZBROLIN_REGISTRY="$work/user.reg" TEZBROLIN_DATA="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"

# Starts the game with ARGS; its trace goes to $work/log. Waits for the first drawn frame and
# sets `took` to the time from exec to it, in tenths of a millisecond.
start_game() {
  : >"$work/log"
  local t0
  t0=$(date +%s%N)
  "$bin/tezbrolin" "$@" 2>"$work/log" >/dev/null &
  game=$!
  for _ in $(seq 400); do
    if grep -q 'first frame drawn' "$work/log"; then break; fi
    sleep 0.005
  done
  took=$((($(date +%s%N) - t0) / 100000))
}
# Ends the game the way the window manager does and waits until it has gone.
stop_game() {
  kill -TERM "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=
}
# From the welcome message into play: Enter closes it, Space launches the ball.
into_play() {
  sleep 1.5
  xdotool key Return
  sleep 0.5
  xdotool key space
  sleep 0.5
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game/stat"; }
# The game's proportional set size in MiB: its private memory and its share of what it maps
# with other processes (shared libraries, fonts).
pss() { awk '/^Pss:/ { printf "%.1f", $2 / 1024 }' "/proc/$game/smaps_rollup"; }
wakeups() { cat /proc/"$game"/task/*/status | awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
# Share of one core the game used over SECONDS, and its wake-ups per second.
measure() {
  local c0 w0 c1 w1
  c0=$(cpu_ticks); w0=$(wakeups)
  sleep "$seconds"
  c1=$(cpu_ticks); w1=$(wakeups)
  awk -v a="$c1" -v b="$c0" -v t="$(getconf CLK_TCK)" -v s="$seconds" -v x="$w1" -v y="$w0" \
    'BEGIN { printf "%.2f %.0f\n", 100 * (a - b) / t / s, (x - y) / s }'
}

# Exec to the first drawn menu: the median of five starts (tenths of a millisecond).
starts=()
for _ in 1 2 3 4 5; do
  start_game
  starts+=("$took")
  stop_game
done
startup=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p | awk '{ printf "%.1f", $1 / 10 }')
# The trace's start-up steps of the last start: each step's own time.
steps=$(sed -n 's/^tezbrolin: startup: \(.*\) +\([0-9.]*\) ms (at [0-9.]* ms)$/\2 \1/p' "$work/log")
loading=$(sed -n 's/^tezbrolin: startup: loading the program and its libraries \([0-9.]*\) ms.*/\1/p' "$work/log")

start_game
sleep 2
read -r menu_cpu menu_wakeups < <(measure)
menu_pss=$(pss)
stop_game

start_game --play "${subject%.ig}"
into_play
read -r play_cpu play_wakeups < <(measure)
play_pss=$(pss)
stop_game
pacing=$(sed -n 's/.*frame intervals: [0-9]*, median \([0-9.]*\) ms, 99th percentile \([0-9.]*\) ms.*/\1 \2/p' "$work/log")

# The same play without any audio: the difference is what sound and music cost.
TEZBROLIN_AUDIO=none start_game --play "${subject%.ig}"
into_play
read -r silent_cpu _ < <(measure)
silent_pss=$(pss)
stop_game

echo "Tezbrolin speed, $(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m)"
row "figure" "value" "unit"
row "--------------------------------------------" "--------------" "----------------------"
row "world tick, Meadow 1 (18 bricks), autopilot" "$(median ShippedLevelTick/0)" "us per tick"
row "world tick, Meadow 40 (64 bricks), autopilot" "$(median ShippedLevelTick/1)" "us per tick"
row "world tick, Mosaic 4 (154 tiles), autopilot" "$(median ShippedLevelTick/2)" "us per tick"
row "world tick, 1,000 balls at constant density" "$(median WorldTickSameDensity/1000)" "us per tick"
row "drawn frame" "$(median DrawnFrame)" "us per frame"
# Frames are drawn every second tick of 17 ms: what a frame's shadows cost, as a share of a core.
shadows=$(awk -v a="$(median ShippedLevelFrame/1)" -v b="$(median ShippedLevelFrame/0)" 'BEGIN { printf "%.1f", a - b }')
row "drop shadows, Mosaic 4 frame in play" "$shadows" "us per frame"
row "drop shadows in play" "$(awk -v us="$shadows" 'BEGIN { printf "%.3f", us * (1000 / 34) / 1e4 }')" "% of a core"
row "tezbrolin-sim, autopilot" "$(awk -v t=$sim_ticks -v ns=$sim_ns 'BEGIN { printf "%.0f", t / (ns / 1e9) }')" "ticks per second"
row "exec to first drawn main menu (median of 5)" "$startup" "ms"
# A build without the start-up trace has no steps to show.
if [ -n "$steps" ]; then
  row "  before main: loading, processor time" "$loading" "ms"
  while read -r ms step; do row "  then: $step" "$ms" "ms"; done <<<"$steps"
fi
row "CPU, still main menu ($seconds s)" "$menu_cpu" "% of a core"
row "wake-ups, still main menu" "$menu_wakeups" "per second"
row "CPU, in play ($seconds s)" "$play_cpu" "% of a core"
row "CPU, in play without audio ($seconds s)" "$silent_cpu" "% of a core"
row "wake-ups, in play" "$play_wakeups" "per second"
row "PSS, still main menu with music" "$menu_pss" "MiB"
row "PSS, in play with music" "$play_pss" "MiB"
row "PSS, in play without audio" "$silent_pss" "MiB"
row "frame interval in play, median" "${pacing% *}" "ms"
row "frame interval in play, 99th percentile" "${pacing#* }" "ms"
