#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/ from what our own
# writers produce: entries of the archives the build packs (taken out with `gpr raw`) and small
# archives packed here. Run after a build; the seeds are committed, so rerun it only when a
# format changes.
#
#   fuzz/make_corpus.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build}/bin" && pwd)
gpr="$bin/gpr"
main="$bin/Resource/tezbrolin.bif"
testfield="$bin/Resource/Testfield.ig"
meadow="$bin/Resource/Meadow.ig"
out=fuzz/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
for target in fuzz/*.cpp; do mkdir -p "$out/$(basename "$target" .cpp)"; done

raw() { "$gpr" raw "$1" "$2" "$3"; }
# A class description seed: the selector byte of the target (class in the low bits, count above)
# followed by the records.
described() { { printf "\\x$(printf %02x "$1")"; raw "$2" "$3" "$4"; } >"$5"; }

# Registry stores: every value kind, and damaged lines among good ones.
printf 'WINE REGISTRY Version 2\n;; All keys relative to the current user\n\n[Software\\\\Dovetrel\\\\tezbrolin] 0\n"Count"=dword:0000001f\n"Text"="back\\\\slash \\"q\\"\\n"\n@="default"\n"Blob"=hex:01,02,ff,\\\n  0a\n"Multi"=str(7):"a\\0b\\0"\n\n[Software\\\\Dovetrel\\\\tezbrolin\\\\Deep\\\\er] 0\n"V"="x"\n' \
  >"$out/registry_store/values"
printf 'WINE REGISTRY Version 2\n[A\\\\B] 1700000000\n"x"=bogus:1\n[C] 0\n"y"=hex(2):41,00\n' >"$out/registry_store/damaged"
raw "$testfield" Subjects Subject >"$out/level_stream/testfield"
raw "$meadow" Subjects Subject >"$out/level_stream/meadow"
raw "$main" Forms GPInterface >"$out/layout_stream/main_screens"
raw "$testfield" Strings PixSetGP >"$out/picture_set/testfield"
raw "$main" Strings PixSetGP >"$out/picture_set/main"
raw "$main" BMP_Cursors Arrow >"$out/bitmap/cursor"
raw "$main" Wav Bounce >"$out/wave/bounce"
raw "$testfield" Classes_Unit Ball >"$out/component_stream/ball_slides"
raw "$testfield" GeneralObject_Unit Bat >"$out/component_stream/bat_object"
raw "$meadow" Classes_Weapons Fire_Bal >"$out/component_stream/weapon"
described 0 "$testfield" Classes_Unit Bat "$out/class_descriptions/slides"
described 1 "$main" Cursors Arrow "$out/class_descriptions/cursor"
described 4 "$testfield" GeneralObject_Unit Ball "$out/class_descriptions/object"
described 5 "$meadow" Classes_Weapons Fire_Bal "$out/class_descriptions/weapon"
cp content/subjects/Testfield/Classes_Unit/Ball.txt "$out/component_text/ball_slides.txt"
cp content/subjects/Meadow/Classes_Weapons/Fire_Bal.txt "$out/component_text/weapon.txt"
# The settings records are one record stream stored as consecutive entries.
for entry in DataStream GPCfg KeyAssignList KeyChange_Mouse KeyChange_Joystick MsgPos; do
  raw "$main" Cfg "$entry"
done >"$out/record_stream/settings"

# A small archive and a compiled script, packed from sources written here.
mkdir -p "$work/src/Code_Unit" "$work/src/BMP"
cp "$out/bitmap/cursor" "$work/src/BMP/Arrow.bin"
cat >"$work/src/Code_Unit/Ball.asm" <<'ASM'
ONCREATE
  1111 "SELF" 1
ONMOVEENTER
  2 3 4
ASM
cat >"$work/src/manifest" <<'MANIFEST'
section Strings
  strings - Strings/common
section Default
  int SizeLevel 10
section Code_Unit
  script Ball Code_Unit/Ball.asm
section BMP
  raw Arrow BMP/Arrow.bin
MANIFEST
mkdir -p "$work/src/Strings"
printf 'Hello_409 = Hi there\nTitle = Tezbrolin\n' >"$work/src/Strings/common"
"$gpr" pack "$work/src" "$out/archive/small.bif" >/dev/null
raw "$out/archive/small.bif" Code_Unit Ball >"$out/compiled_script/ball"

# Soundfont views and MIDI files: a piece the game plays, and the smallest soundfont, one preset
# naming one instrument naming one sample.
cp "$bin/Resource/MIDI/menu.mid" "$out/soundfont/menu.mid"
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
named() { printf '%s' "$1"; head -c $((20 - ${#1})) /dev/zero; }
chunk() { printf '%s' "$1"; le32 "$(stat -c %s "$2")"; cat "$2"; }
sf="$work/sf"
mkdir -p "$sf"
{ named Grand; le16 0; le16 0; le16 0; le32 0; le32 0; le32 0; named EOP; le16 0; le16 0; le16 1; le32 0; le32 0; le32 0; } >"$sf/phdr"
{ le16 0; le16 0; le16 1; le16 0; } >"$sf/pbag"
{ le16 41; le16 0; le16 0; le16 0; } >"$sf/pgen"
{ named Piano; le16 0; named EOI; le16 1; } >"$sf/inst"
{ le16 0; le16 0; le16 1; le16 0; } >"$sf/ibag"
{ le16 53; le16 0; le16 0; le16 0; } >"$sf/igen"
head -c 10 /dev/zero >"$sf/pmod"
cp "$sf/pmod" "$sf/imod"
{ named Tone; le32 0; le32 4; le32 1; le32 3; le32 22050; printf '\x3c\x00'; le16 0; le16 1; named EOS; head -c 26 /dev/zero; } >"$sf/shdr"
le16 2 >"$sf/ifil.body"; le16 1 >>"$sf/ifil.body"
printf '\x01\x00\x02\x00\x03\x00\x02\x00' >"$sf/smpl.body"
{ printf INFO; chunk ifil "$sf/ifil.body"; } >"$sf/info"
{ printf sdta; chunk smpl "$sf/smpl.body"; } >"$sf/sdta"
{ printf pdta; for t in phdr pbag pmod pgen inst ibag imod igen shdr; do chunk "$t" "$sf/$t"; done; } >"$sf/pdta"
{ printf sfbk; chunk LIST "$sf/info"; chunk LIST "$sf/sdta"; chunk LIST "$sf/pdta"; } >"$sf/body"
chunk RIFF "$sf/body" >"$out/soundfont/one_preset.sf2"
ls -l "$out"/*
