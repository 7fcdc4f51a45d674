#!/usr/bin/env bash
# Installs the packages, builds the game and runs it: in a window where a display
# exists, else a headless demonstration (boot, menu, level map, one level played
# from an input script) that writes screenshots to build/demo/. Extra arguments
# go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DFW_WERROR=ON
cmake --build build -j"$(nproc)" --target fennwick
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/fennwick "$@"
fi
echo "No display: running the headless demonstration (screenshots in build/demo/)."
mkdir -p build/demo
exec ./build/fennwick --headless --seconds 21 --data-dir build/demo/data \
  --input scripts/demo-input.txt \
  --screenshot 7.5 build/demo/1-menu.png --screenshot 9 build/demo/2-level-map.png \
  --screenshot 13 build/demo/3-level.png --screenshot 16.7 build/demo/4-flip.png \
  --screenshot 20.8 build/demo/5-win.png "$@"
