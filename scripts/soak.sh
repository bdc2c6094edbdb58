#!/usr/bin/env bash
# Soak test: the autopilot plays the shipped subjects in turn, a new game whenever one ends, for
# TICKS ticks (200000 by default). Built with AddressSanitizer (the asan preset) the run also
# checks for leaks at exit. Passes when the program ends cleanly, the object, phantom and weapon
# pools stay within a quarter (plus 8) above their warm-up peaks, and resident memory stays within
# RSS_BOUND_KIB of the warm-up's highest value. The pools empty at every new game and swell within
# a game (a net full of ball flashes keeps hundreds of phantoms), so what is checked is that the
# peaks do not climb over the run, as they would when objects are lost to the pools.
#
#   scripts/soak.sh [BUILD_DIR] [TICKS]
set -euo pipefail
build=${1:-build}
ticks=${2:-200000}
every=1000
# The first fifth of the run (the first games of every subject) fills the pools and the allocator.
warmup=$((ticks / 5))
rss_bound_kib=${RSS_BOUND_KIB:-2048}
sim="$build/bin/tezbrolin-sim"
subject=$(cd "$build/bin/Resource" && ls -1 ./*.ig | head -n1)
subject=${subject#./}
log=$(mktemp)
trap 'rm -f "$log"' EXIT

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
  /"pools"|"rss_kib"/ {
    t = field("ticks"); g = field("games")
    o = field("objects"); p = field("phantoms"); w = field("weapons"); r = field("rss_kib")
    if (t <= warmup) {
      if (o > o0) o0 = o; if (p > p0) p0 = p; if (w > w0) w0 = w; if (r > r0) r0 = r
    } else {
      if (o > o1) o1 = o; if (p > p1) p1 = p; if (w > w1) w1 = w; if (r > r1) r1 = r
    }
    games = g; last = t
  }
  END {
    printf "soak: %d ticks, %d games in %d s; pool peaks in the warm-up / afterwards: objects %d / %d, phantoms %d / %d, weapons %d / %d; resident %d KiB / %d KiB (bound +%d KiB)\n", \
      last, games, seconds, o0, o1, p0, p1, w0, w1, r0, r1, bound
    bad = 0
    if (o1 > o0 * 5 / 4 + 8) { print "soak: the object pool grew after the warm-up"; bad = 1 }
    if (p1 > p0 * 5 / 4 + 8) { print "soak: the phantom pool grew after the warm-up"; bad = 1 }
    if (w1 > w0 * 5 / 4 + 8) { print "soak: the weapon pool grew after the warm-up"; bad = 1 }
    if (r1 > r0 + bound) { print "soak: resident memory grew by more than the bound"; bad = 1 }
    exit bad
  }' "$log"
