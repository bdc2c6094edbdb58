#!/bin/bash
# One picture of every level of every subject at its start, for looking over the levels at a
# glance: each level is played for a second on the headless backend (the ball still on the bat),
# its field is cut out, shrunk to a quarter and labelled, one subject after the other, ten to a
# row. Needs ImageMagick (convert, montage).
#
#   scripts/contact-sheet.sh [OUT.png] [BUILD_DIR]     (default contact-sheet.png, build)
set -euo pipefail

out=${1:-contact-sheet.png}
build=${2:-build}
bin="$build/bin"
for tool in convert montage; do
  command -v "$tool" >/dev/null || { echo "contact-sheet.sh: $tool (ImageMagick) is needed" >&2; exit 2; }
done
[ -x "$bin/tezbrolin-sim" ] || { echo "contact-sheet.sh: no $bin/tezbrolin-sim; build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tiles=()
for archive in "$bin"/Resource/*.ig; do
  subject=$(basename "$archive" .ig)
  last=$("$bin/gpr" int "$archive" Default TLC)
  # Where the subject's field lies on the screen, and its size.
  game=$("$bin/gpr" level "$archive" | grep -o '"Game": {[^}]*')
  field() { sed -n "s/.*\"$1\": \([0-9]*\).*/\1/p" <<<"$game"; }
  crop="$(field FieldWidth)x$(field FieldHeight)+$(field ViewLeft)+$(field ViewTop)"
  for ((level = 0; level <= last; level++)); do
    frames="$work/$subject-$level"
    TEZBROLIN_BACKEND=headless "$bin/tezbrolin-sim" --subject "$subject" --level "$level" --ticks 60 \
      --frames "$frames" --every 60 >/dev/null
    tile="$work/$subject-$(printf %03d "$level").png"
    convert "$frames"/frame_*.bmp -crop "$crop" +repage -resize 25% "$tile"
    tiles+=(-label "$subject $((level + 1))" "$tile")
  done
done
montage "${tiles[@]}" -font "$bin/Resource/Fonts/DejaVuSans.ttf" -tile 10x -geometry +3+3 -background '#202020' -fill '#e0e0e0' -pointsize 11 "$out"
echo "$out: $((${#tiles[@]} / 3)) levels"
