#!/usr/bin/env bash
# Soak test: the autopilot plays the small Testfield subject over and over, a new game whenever one
# ends, for TICKS ticks (200000 by default). Built with AddressSanitizer (the asan preset) the run
# also checks for leaks at exit. Passes when the program ends cleanly, what the object, phantom and
# weapon pools keep between games (each game's lowest count) stays within 8 of the warm-up games',
# and resident memory stays within RSS_BOUND_KIB of the warm-up's highest value. Within a game the
# pools swell and shrink (a ball along the net leaves some 500 flashes, about 3 MiB, the first time
# a game does it), so what is checked is that nothing piles up from game to game. Every game walks
# the same levels; the large subjects would hold one game for the whole run.
#
#   scripts/soak.sh [BUILD_DIR] [TICKS]
set -euo pipefail
build=${1:-build}
ticks=${2:-200000}
every=1000
# The first fifth of the run (the first games) fills the pools and the allocator.
warmup=$((ticks / 5))
rss_bound_kib=${RSS_BOUND_KIB:-4096}
log=$(mktemp)
play=$(mktemp -d)
trap 'rm -rf "$log" "$play"' EXIT
# A program folder of its own whose resource folder holds Testfield alone, so --again keeps to it.
mkdir -p "$play/Resource"
cp "$build/bin/tezbrolin-sim" "$play/"
cp "$build/bin/Resource/tezbrolin.bif" "$build/bin/Resource/Testfield.ig" "$play/Resource/"
sim="$play/tezbrolin-sim"
subject=Testfield.ig
# The runner is the whole program: it keeps its settings, store and lock in folders of its own here.
export TEZBROLIN_DATA="$play/data" TEZBROLIN_REGISTRY="$play/user.reg"

# The quarantine keeps freed memory away from reuse to catch late accesses; it would show as
# growth here, so it is kept small. Leak checking stays on.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "$0")/.." && pwd)/tests/lsan.supp}
start=$(date +%s)
if ! "$sim" --subject "$subject" --autopilot --again --ticks "$ticks" --pools "$every" >"$log"; then
  echo "soak: tezbrolin-sim failed (a leak report or a crash is above)" >&2
  exit 1
fi
seconds=$(($(date +%s) - start))

awk -v warmup="$warmup" -v bound="$rss_bound_kib" -v seconds="$seconds" '
  function field(name,   m) { return match($0, "\"" name "\": [0-9]+") ? substr($0, RSTART + length(name) + 4, RLENGTH - length(name) - 4) + 0 : -1 }
  # What each game keeps at its lowest: a game starts from what the last one left in the pools.
  function low(store, g, v) { if (!(g in store) || v < store[g]) store[g] = v }
  /"pools"|"rss_kib"/ {
    t = field("ticks"); g = field("games")
    low(lowO, g, field("objects")); low(lowP, g, field("phantoms")); low(lowW, g, field("weapons"))
    if (t <= warmup) { warm[g] = 1 }
    r = field("rss_kib")
    if (t <= warmup) { if (r > r0) r0 = r } else { if (r > r1) r1 = r }
    games = g; last = t
  }
  END {
    for (g in lowO) {
      if (g in warm) { if (lowO[g] > o0) o0 = lowO[g]; if (lowP[g] > p0) p0 = lowP[g]; if (lowW[g] > w0) w0 = lowW[g] }
      else { if (lowO[g] > o1) o1 = lowO[g]; if (lowP[g] > p1) p1 = lowP[g]; if (lowW[g] > w1) w1 = lowW[g] }
    }
    printf "soak: %d ticks, %d games in %d s; what the pools keep between games, warm-up / afterwards: objects %d / %d, phantoms %d / %d, weapons %d / %d; resident %d KiB / %d KiB (bound +%d KiB)\n", \
      last, games, seconds, o0, o1, p0, p1, w0, w1, r0, r1, bound
    bad = 0
    if (o1 > o0 + 8) { print "soak: objects are lost to the pool from game to game"; bad = 1 }
    if (p1 > p0 + 8) { print "soak: phantoms are lost to the pool from game to game"; bad = 1 }
    if (w1 > w0 + 8) { print "soak: weapons are lost to the pool from game to game"; bad = 1 }
    if (r1 > r0 + bound) { print "soak: resident memory grew by more than the bound"; bad = 1 }
    exit bad
  }' "$log"
