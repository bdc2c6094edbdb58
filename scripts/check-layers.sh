#!/usr/bin/env bash
# Checks that the layers point one way: SDL only in the SDL backend, and each folder of src/
# including only the folders beneath it: platform <- com, data <- levels, anim <- script <- audio
# <- engine <- ui <- app (online sits on com and platform/sys alone). Prints every include that
# breaks the rule and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"
status=0
# folder: the folders whose headers its files may include
rules=(
  "platform: platform com"
  "com: com platform/sys"
  "data: data platform"
  "levels: levels data platform"
  "anim: anim data platform"
  "script: script anim data platform"
  "online: online com platform/sys"
  "audio: audio anim data platform"
  "engine: engine audio script anim levels data platform"
  "ui: ui engine audio script anim levels data platform"
  "app: app ui engine audio script anim levels data platform com"
)
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  allowed=${rule#*: }
  pattern=":[0-9]+:#include \"($(tr ' ' '|' <<<"$allowed"))/"
  while IFS= read -r line; do
    echo "layers: $line (a $folder file includes only ${allowed// /, })" >&2
    status=1
  done < <(grep -rn --include='*.cpp' --include='*.h' '^#include "' "$folder" | grep -Ev "$pattern" || true)
done
while IFS= read -r line; do
  echo "layers: $line (SDL belongs to platform/sdl)" >&2
  status=1
done < <(grep -rln --include='*.cpp' --include='*.h' 'SDL' . | grep -v '^\./platform/sdl/' || true)
exit $status
