#!/usr/bin/env bash
# Fuzzes the game's readers with libFuzzer: each target of fuzz/ runs for
# SECONDS (default 60) in the clang ASan+UBSan build (build-asan, made here if
# missing), starting from seeds taken from assets/ and the test fixtures. An
# input that crashes, hangs (over 10 s) or trips a sanitizer is written to
# fuzz/crashes/ to become a regression case; the working corpus stays in
# build-asan/fuzz-corpus/. Prints one line of figures per target.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     JOBS=N runs N targets at once (default: cores)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

if [ ! -f build-asan/CMakeCache.txt ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B build-asan -DFW_SANITIZE=ON -DFW_FUZZ=ON
fi
cmake --build build-asan -j"$(nproc)" --target "${targets[@]}"

# Seeds: the files each reader meets in the game.
seed() {
  local target="$1" dir="build-asan/fuzz-corpus/$1"
  mkdir -p "$dir"
  case "$target" in
    fuzz_json | fuzz_scene) cp assets/scenes/*.json assets/prefabs/*.json "$dir/" ;;
    fuzz_resource) cp assets/resources/Zubra/*.json "$dir/" ;;
    fuzz_input_script) cp scripts/demo-input.txt tests/fixtures/wins/*.txt "$dir/" 2>/dev/null || true ;;
    fuzz_prefs)
      printf '{\n  "Level": 3,\n  "PlaytimeGA": 12.5,\n  "Stars": 2.0\n}\n' >"$dir/seed-1.json"
      printf '{"MutePreference": 0, "PlaytimeGA": "Infinity", "X": "NaN"}' >"$dir/seed-2.json" ;;
    fuzz_ad_network)
      printf '{"seed": 7, "interstitial": {"latency": 0.5, "fill": 0.8}, "banner": {"refresh": 20}}' >"$dir/seed-1.json" ;;
    fuzz_remote_config)
      printf '{"INTER_ADS": 30.5, "START_ADS_LV": "3", "AFK_ADS": 20, "FORCE_ADS": 60}' >"$dir/seed-1.json" ;;
  esac
}

run() {
  local target="$1" log="build-asan/fuzz-corpus/$1.log"
  mkdir -p fuzz/crashes
  # A crash stops the target early; its figures and the saved input say so.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-asan/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="fuzz/crashes/$target-" -print_final_stats=1 \
    "build-asan/fuzz-corpus/$target" >"$log" 2>&1 || true
  local runs cov corpus crashes
  runs=$(grep -aoP 'stat::number_of_executed_units:\s*\K\d+' "$log" || echo 0)
  cov=$(grep -aoP '#\d+\s+\w+\s+cov: \K\d+' "$log" | tail -1 || echo 0)
  corpus=$(ls "build-asan/fuzz-corpus/$target" | wc -l)
  crashes=$(ls fuzz/crashes 2>/dev/null | grep -c "^$target-" || true)
  echo "$target: ${runs} runs in ${seconds} s, coverage ${cov:-0}, corpus ${corpus} inputs, crash cases ${crashes}"
}

for t in "${targets[@]}"; do seed "$t"; done
export -f run
export seconds
printf '%s\n' "${targets[@]}" | xargs -P "${JOBS:-$(nproc)}" -I{} bash -c 'run {}'
# Any crash case fails the script (CI): the inputs are in fuzz/crashes/.
! ls fuzz/crashes/ 2>/dev/null | grep -q .
