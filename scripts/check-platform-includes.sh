#!/usr/bin/env bash
# Fails when a file under src/platform/ includes a header of a game folder: the
# engine layer knows nothing of the game. An include is looked up as the
# compiler does: beside the including file first, then from src/.
set -euo pipefail
cd "$(dirname "$0")/.."
game='player|level|economy|ads|analytics|boot|common|app'
found=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  while IFS=: read -r line header; do
    if [[ -e "$dir/$header" ]]; then
      resolved=$(realpath -m --relative-to=src "$dir/$header")
    else
      resolved=$(realpath -m --relative-to=src "src/$header")
    fi
    if [[ "$resolved" =~ ^($game)/ ]]; then
      echo "$file:$line: includes the game's header \"$header\" (src/$resolved)" >&2
      found=1
    fi
  done < <(grep -noE '^\s*#\s*include\s*[<"][^">]+[">]' "$file" |
    sed -E 's/^([0-9]+):.*[<"]([^">]+)[">]$/\1:\2/')
done < <(find src/platform -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
exit "$found"
