#!/usr/bin/env bash
# Installs the packages, builds the game and runs it. Until the window and the
# boot scene exist, the run is a five-second headless demo of the test scene that
# prints its log and a summary. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)" --target fennwick
exec ./build/fennwick --headless --assets tests/fixtures/assets --scene TestScene --seconds 5 "$@"
