#!/usr/bin/env bash
# Fails when a .cpp file is in no CMakeLists.txt: every folder lists its files,
# and a file left out of the lists would silently not be built (a test not run).
# A file counts as listed when its own folder's CMakeLists.txt or one above it
# names it by its path from that folder.
set -euo pipefail
cd "$(dirname "$0")/.."
found=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  listed=0
  while :; do
    rel=${file#"$dir"/}
    [[ "$dir" == . ]] && rel=$file
    if [[ -f "$dir/CMakeLists.txt" ]] &&
      grep -qE "(^|[[:space:]])${rel//./\\.}([[:space:])]|$)" "$dir/CMakeLists.txt"; then
      listed=1
      break
    fi
    [[ "$dir" == . ]] && break
    dir=$(dirname "$dir")
  done
  if [[ $listed -eq 0 ]]; then
    echo "$file: in no CMakeLists.txt (add it to $(dirname "$file")/CMakeLists.txt)" >&2
    found=1
  fi
done < <(find src tests bench tools fuzz -name '*.cpp' | sort)
exit "$found"
