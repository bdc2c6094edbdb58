#!/usr/bin/env bash
# Feeds hostile data to the real programs and prints one line per kind of case: how many cases,
# and how many ended each way. Every case ends in one of the ways the game allows: it plays, or
# it says what is damaged (the file and, in a subject, the class or entry) and goes on or ends in
# order. An abort, a hang or a silent loss fails the run.
#
#   scripts/hostile.sh [BIN_DIR]     (default build/bin: the programs and their Resource/)
#
# The cases: damaged subject classes (an unknown property, an unknown value tag) through the game
# and the simulator; damaged texts and picture sets of the main archive and of a subject;
# damaged settings archives and a settings write that fails; a registry store of deep keys;
# concurrent first use of an empty data folder; stop signals; gpr unpack of overlapping entries;
# and the update download from a server on 127.0.0.1 that trickles (the online tests' server).
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
gpr=$bin/gpr
# The scratch folder sits beside the programs: their copies are hard links, and a program finds
# its Resource/ folder beside its own file.
work=$(mktemp -d "$bin/../hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
declare -A tally

# note KIND OUTCOME: one case of KIND ended in OUTCOME; outcomes starting with "FAULT" fail the run.
note() {
  tally["$1|$2"]=$((${tally["$1|$2"]:-0} + 1))
  [[ $2 == FAULT* ]] && failed=1
  return 0
}

# A program folder of its own for one case: hard links to the programs and the data.
program_folder() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -al "$bin/." "$dir/"
}

# Runs the game headless in `dir` with `args`: waits until it says `text` or ends; then a stop
# signal. Sets `status` (exit status, 124 when it would not end) and `output`.
run_game() {
  local dir=$1 text=$2
  shift 2
  local data=$dir/data log=$dir/game.log
  TEZBROLIN_BACKEND=headless TEZBROLIN_TRACE=1 TEZBROLIN_DATA=$data TEZBROLIN_REGISTRY=$dir/user.reg \
    XDG_RUNTIME_DIR=$dir "$dir/tezbrolin" "$@" >"$log" 2>&1 &
  local pid=$! i
  for ((i = 0; i < 60; ++i)); do
    grep -qF -- "$text" "$log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    sleep 0.3  # what it does after saying it: the menu, or its end
    kill -TERM "$pid" 2>/dev/null
    for ((i = 0; i < 40; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      status=124
      output=$(cat "$log")
      return
    fi
  fi
  wait "$pid"
  status=$?
  output=$(cat "$log")
}

# The simulator in `dir`: status and output.
run_sim() {
  local dir=$1
  shift
  output=$(TEZBROLIN_DATA=$dir/data TEZBROLIN_REGISTRY=$dir/user.reg timeout -s KILL 20 \
    "$dir/tezbrolin-sim" "$@" 2>&1)
  status=$?
}

# Classifies the game's end: said what (`text` in the output) and how it ended.
judge_game() {
  local kind=$1 text=$2 fatal=$3
  if ((status >= 128 && status != 143)) || [[ $output == *"terminate called"* ]]; then
    note "$kind" "FAULT: aborted ($status)"
  elif ((status == 124)); then
    note "$kind" "FAULT: did not end on SIGTERM"
  elif [[ $output != *"$text"* ]]; then
    note "$kind" "FAULT: no message naming $text"
  elif ((fatal)); then
    ((status != 0)) && note "$kind" "message naming it, program ends in order" ||
      note "$kind" "FAULT: damage told but exit status 0"
  else
    [[ $output == *"engine started"* && $status == 0 ]] && note "$kind" "message naming it, menu stays, ends on SIGTERM" ||
      note "$kind" "FAULT: message but the game did not go on ($status)"
  fi
}

judge_sim() {
  local kind=$1 text=$2
  if ((status >= 128)) || [[ $output == *"terminate called"* ]]; then
    note "$kind" "FAULT: aborted ($status)"
  elif ((status == 2)) && [[ $output == *"$text"* ]]; then
    note "$kind" "one line naming it, exit status 2"
  else
    note "$kind" "FAULT: status $status without naming $text"
  fi
}

le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
# Writes the 4 bytes of `value` at `offset` of `file`.
poke32() { le32 "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# The offset of an entry, from gpr ls.
entry_offset() { "$gpr" ls "$1" | grep -o "\"$2\": [0-9]*" | head -n 1 | grep -o '[0-9]*$'; }

# ---- damaged subject classes -------------------------------------------------------------------
"$gpr" unpack "$bin/Resource/Testfield.ig" "$work/tf" >/dev/null 2>&1
subject_classes() { sed -n 's/^  component \([^ ]*\) \(Classes_Unit\/.*\)$/\1 \2/p' "$work/tf/manifest"; }
while read -r class file; do
  for damage in property tag; do
    src=$work/src
    rm -rf "$src"
    cp -r "$work/tf" "$src"
    if [ "$damage" = property ]; then
      # A property no class publishes.
      sed -i '0,/PatternWidth/s/PatternWidth/NoSuchProperty/' "$src/$file"
    else
      # A value tag the stream does not know, after the first property name.
      raw=$src/${file%.txt}.bin
      "$gpr" raw "$bin/Resource/Testfield.ig" Classes_Unit "$class" >"$raw"
      at=$(grep -obUa PatternWidth "$raw" | head -n 1 | cut -d: -f1)
      printf '\x7f' | dd of="$raw" bs=1 seek=$((at + 12)) conv=notrunc status=none
      sed -i "s|^  component $class $file\$|  raw $class ${file%.txt}.bin|" "$src/manifest"
    fi
    dir=$work/case
    program_folder "$dir"
    rm "$dir/Resource/Testfield.ig"
    "$gpr" pack "$src" "$dir/Resource/Testfield.ig" >/dev/null
    run_game "$dir" "class \"$class\"" --play Testfield
    judge_game "subject class: unknown $damage, game" "class \"$class\"" 0
    run_sim "$dir" --subject Testfield --ticks 50
    judge_sim "subject class: unknown $damage, simulator" "class \"$class\""
  done
done < <(subject_classes)

# ---- damaged texts and picture sets ------------------------------------------------------------
main=$bin/Resource/tezbrolin.bif
strings=$("$gpr" ls "$main" | grep -o '"[A-Za-z_0-9]*_409": [0-9]*' | awk 'NR % 4 == 1' | head -n 24)
while read -r entry offset; do
  entry=${entry//[\":]/}
  for length in 16777216 -5 2147483647; do
    dir=$work/case
    program_folder "$dir"
    rm "$dir/Resource/tezbrolin.bif"
    cp "$main" "$dir/Resource/tezbrolin.bif"
    poke32 "$dir/Resource/tezbrolin.bif" "$offset" "$length"
    run_game "$dir" "system message"
    if ((length < 0)); then
      # A negative length reads as an empty text: the game plays.
      [[ $status == 0 && $output == *"engine started"* ]] && note "main archive: text of length < 0" "plays (an empty text)" ||
        note "main archive: text of length < 0" "FAULT: status $status"
    else
      judge_game "main archive: text of 16 MB or 2 GB" "entry \"$entry\"" 1
    fi
  done
done < <(echo "$strings" | tr -d ',')

for target in main subject; do
  if [ $target = main ]; then archive=tezbrolin.bif; else archive=Testfield.ig; fi
  at=$(entry_offset "$bin/Resource/$archive" PixSetGP)
  for delta in 0 4 8 12 16 20; do
    for value in 16777216 -1; do
      dir=$work/case
      program_folder "$dir"
      rm "$dir/Resource/$archive"
      cp "$bin/Resource/$archive" "$dir/Resource/$archive"
      poke32 "$dir/Resource/$archive" $((at + delta)) "$value"
      if [ $target = main ]; then
        run_game "$dir" "system message"
      else
        run_game "$dir" "system message" --play Testfield
      fi
      if [[ $output == *"system message"* ]]; then
        judge_game "picture set of the $target archive, game" "$archive" 1
      elif ((status == 0)) && [[ $output == *"engine started"* ]]; then
        note "picture set of the $target archive, game" "plays (the damage reads as another picture set)"
      else
        judge_game "picture set of the $target archive, game" "$archive" 1
      fi
      run_sim "$dir" --subject Testfield --ticks 50
      if ((status == 0)); then
        note "picture set of the $target archive, simulator" "plays (the damage reads as another picture set)"
      else
        judge_sim "picture set of the $target archive, simulator" "$archive"
      fi
    done
  done
done

# ---- settings ------------------------------------------------------------------------------------
dir=$work/settings
program_folder "$dir"
run_game "$dir" "settings read from"  # a first start makes the user's settings archive
good=$work/settings.good
cp "$dir/data/settings.bif" "$good"
size=$(stat -c %s "$good")
settings_case() {
  local what=$1
  run_game "$dir" "settings read from"
  local kind="settings archive: $what"
  if ((status != 0)) || [[ $output != *"engine started"* ]]; then
    note "$kind" "FAULT: the game did not start or end in order ($status)"
  elif ! "$gpr" settings "$dir/data/settings.bif" >/dev/null 2>&1; then
    note "$kind" "FAULT: still damaged after a run"
  elif ls "$dir/data/" | grep -q 'settings.bif.damaged-'; then
    note "$kind" "rebuilt, damaged one set aside"
  else
    note "$kind" "read (a record took its default)"
  fi
}
for ((at = 0; at < size; at += 7)); do
  rm -f "$dir"/data/settings.bif*
  cp "$good" "$dir/data/settings.bif"
  printf '\xa5' | dd of="$dir/data/settings.bif" bs=1 seek="$at" conv=notrunc status=none
  settings_case "one byte changed"
done
for cut in 0 16 100 400; do
  rm -f "$dir"/data/settings.bif*
  head -c "$cut" "$good" >"$dir/data/settings.bif"
  settings_case "cut short"
done
# A settings write that fails at shutdown (no file may grow: the disk is as good as full).
rm -f "$dir"/data/settings.bif*
cp "$good" "$dir/data/settings.bif"
# The game's output goes through a pipe, which the limit does not bind.
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/limited.log" &
reader=$!
(
  trap '' XFSZ
  ulimit -f 0
  exec env TEZBROLIN_BACKEND=headless TEZBROLIN_TRACE=1 TEZBROLIN_DATA="$dir/data" \
    TEZBROLIN_REGISTRY="$dir/user.reg" XDG_RUNTIME_DIR="$dir" "$dir/tezbrolin" >"$work/fifo" 2>&1
) &
pid=$!
for ((i = 0; i < 60; ++i)); do grep -q "settings read from" "$work/limited.log" && break; sleep 0.05; done
kill -TERM "$pid"
wait "$pid"
wait "$reader"
output=$(cat "$work/limited.log")
[[ $output == *"could not be written to $dir/data/settings.bif"* ]] &&
  note "settings write fails at shutdown" "shown before the program ends" ||
  note "settings write fails at shutdown" "FAULT: not told"

# ---- a registry store of deep keys ---------------------------------------------------------------
store=$work/deep.reg
{
  echo "WINE REGISTRY Version 2"
  deep=$(printf '\\\\k%.0s' $(seq 510))
  bytes=0
  for ((i = 0; bytes < 1000000; ++i)); do
    line="[K$i$deep] 0"
    printf '\n%s\n"V"="x"\n' "$line"
    bytes=$((bytes + ${#line} + 10))
  done
} >"$store"
dir=$work/registry
program_folder "$dir"
cp "$store" "$dir/user.reg"
start=$(date +%s%N)
run_game "$dir" "engine started"
took=$((($(date +%s%N) - start) / 1000000))
echo "hostile: start and end with a 1 MB store of 511-deep keys: $took ms" >&2
if ((status == 0)) && [[ $output == *"engine started"* ]] && ((took < 5000)); then
  note "registry store: 1 MB of 511-deep keys" "starts and ends in order"
else
  note "registry store: 1 MB of 511-deep keys" "FAULT: status $status after $took ms"
fi

# ---- concurrent first use of an empty data folder -----------------------------------------------
dir=$work/first_use
program_folder "$dir"
for round in 1 2 3 4 5 6; do
  rm -rf "$dir/data"
  pids=()
  for slot in 1 2 3 4 5 6; do
    TEZBROLIN_DATA=$dir/data timeout -s KILL 60 "$dir/tezbrolin-sim" --subject Testfield --ticks 20 --save "$slot" \
      >"$dir/save$slot.log" 2>&1 &
    pids+=($!)
  done
  saved=()
  for pid in "${pids[@]}"; do
    wait "$pid"
    saved+=($?)
  done
  for slot in 1 2 3 4 5 6; do
    # The runner is the whole program: one copy writes a data folder, the others end at start.
    if ((saved[slot - 1] != 0)) && grep -q "another copy runs on" "$dir/save$slot.log"; then
      note "concurrent first use: 6 saves at once" "refused at start: one copy per data folder"
    elif ((saved[slot - 1] != 0)); then
      note "concurrent first use: 6 saves at once" "FAULT: save failed"
    elif TEZBROLIN_DATA=$dir/data timeout -s KILL 60 "$dir/tezbrolin-sim" --load "$slot" --ticks 1 >/dev/null 2>&1; then
      note "concurrent first use: 6 saves at once" "save kept"
    else
      note "concurrent first use: 6 saves at once" "FAULT: save reported done but lost"
    fi
  done
done

# ---- stop signals -------------------------------------------------------------------------------
dir=$work/signals
program_folder "$dir"
for signal in TERM INT HUP; do
  TEZBROLIN_BACKEND=headless TEZBROLIN_TRACE=1 TEZBROLIN_DATA=$dir/data TEZBROLIN_REGISTRY=$dir/user.reg \
    XDG_RUNTIME_DIR=$dir "$dir/tezbrolin" --play Testfield >"$dir/log" 2>&1 &
  pid=$!
  for ((i = 0; i < 60; ++i)); do grep -q "settings read from" "$dir/log" && break; sleep 0.05; done
  sleep 0.5
  before=$(stat -c %Y%N "$dir/data/settings.bif" 2>/dev/null)
  sleep 1.1
  kill -"$signal" "$pid"
  for ((i = 0; i < 20; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    note "SIG$signal during play" "FAULT: still running 1 s after"
    kill -KILL "$pid"
    wait "$pid"
  else
    wait "$pid"
    rc=$?
    after=$(stat -c %Y%N "$dir/data/settings.bif" 2>/dev/null)
    [[ $rc == 0 && $before != "$after" ]] && note "SIG$signal during play" "ends within 1 s, settings written" ||
      note "SIG$signal during play" "FAULT: status $rc, settings written: $([[ $before != "$after" ]] && echo yes || echo no)"
  fi
done

# ---- two copies on one data folder, whatever their runtime folders -----------------------------
dir=$work/copies
program_folder "$dir"
mkdir -p "$dir/run1" "$dir/run2"
chmod 700 "$dir/run1" "$dir/run2"
for second_runtime in another none; do
  TEZBROLIN_BACKEND=headless TEZBROLIN_TRACE=1 TEZBROLIN_DATA=$dir/data TEZBROLIN_REGISTRY=$dir/user.reg \
    XDG_RUNTIME_DIR=$dir/run1 "$dir/tezbrolin" >"$dir/first.log" 2>&1 &
  first=$!
  for ((i = 0; i < 60; ++i)); do grep -q "engine started" "$dir/first.log" && break; sleep 0.05; done
  runtime=(-u XDG_RUNTIME_DIR)
  [ "$second_runtime" = another ] && runtime=("XDG_RUNTIME_DIR=$dir/run2")
  env "${runtime[@]}" TEZBROLIN_BACKEND=headless TEZBROLIN_TRACE=1 TEZBROLIN_DATA="$dir/data" \
    TEZBROLIN_REGISTRY="$dir/user.reg" timeout -s KILL 10 "$dir/tezbrolin" >"$dir/second.log" 2>&1
  second=$?
  sleep 0.3
  kind="a second copy on the same data folder, runtime folder: $second_runtime"
  if ((second == 0)) && ! grep -q "engine started" "$dir/second.log" && grep -q "restored by another copy" "$dir/first.log"; then
    note "$kind" "ends at once, the first comes to the front"
  else
    note "$kind" "FAULT: second status $second, $(grep -c 'engine started' "$dir/second.log") engine starts"
  fi
  kill -TERM "$first"
  wait "$first"
done

# ---- gpr unpack of overlapping entries -----------------------------------------------------------
overlap=$work/overlap.bif
{
  printf '\x10\x00\x00\x00\x03GPR'
  le32 0
  le32 0
  le32 1
  le32 1
  printf S
  le32 33
  le32 0
  le32 5000
  for ((i = 0; i < 5000; ++i)); do
    name=$(printf 'E%04d' "$i")
    le32 5
    printf '%s' "$name"
    le32 $((33 + 4 + 5000 * 17))
    le32 0
  done
  head -c 16384 /dev/zero
} >"$overlap"
if timeout -s KILL 60 "$gpr" unpack "$overlap" "$work/overlap_out" 2>"$work/err"; then
  note "gpr unpack: 5,000 entries sharing 16 KiB" "FAULT: unpacked $(du -sm "$work/overlap_out" | cut -f1) MB"
else
  grep -q overlap "$work/err" && note "gpr unpack: 5,000 entries sharing 16 KiB" "refused in one line, nothing written" ||
    note "gpr unpack: 5,000 entries sharing 16 KiB" "FAULT: $(cat "$work/err")"
fi

# ---- a server that trickles --------------------------------------------------------------------
# The online tests' loopback server (127.0.0.1 only), driven through the library's interface.
if [ -x "$bin/../tests/test_online" ] &&
  "$bin/../tests/test_online" --gtest_filter='UpdateSessionTest.AServerThatTricklesIsGivenUpAndLeavesNoFile' \
    >"$work/trickle.log" 2>&1; then
  note "update download from a trickling server (2 kinds)" "given up within its limits, partial file removed"
else
  note "update download from a trickling server (2 kinds)" "FAULT: see the online test"
fi

# ---- the table ----------------------------------------------------------------------------------
printf '%-52s %6s  %s\n' "kind" "count" "outcome"
for key in $(printf '%s\n' "${!tally[@]}" | sort | tr ' ' '\001'); do
  key=${key//$'\001'/ }
  printf '%-52s %6s  %s\n' "${key%%|*}" "${tally[$key]}" "${key#*|}"
done
exit "$failed"
