#!/usr/bin/env bash
# Builds everything and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build
# The game creates its online services by class identifier: register the library just built.
build/bin/regsvr build/bin/libkolvatra.so >/dev/null
exec build/bin/tezbrolin "$@"
