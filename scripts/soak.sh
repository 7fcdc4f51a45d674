#!/usr/bin/env bash
# The soak: about an hour of game time (GAME_SECONDS, default 3600) of scripted
# play, headless: the level map, a won level, the win screen, the shop, the
# menu's sound switch, a crashed level, a restart and a second crash, over and
# over. Passes when resident memory at the end is within 10 % of minute 5 of game
# time and the trace holds no error line. Prints its figures.
#
#   scripts/soak.sh [GAME_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
game_seconds="${1:-3600}"
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target fennwick >/dev/null
out=build/soak
rm -rf "$out"
mkdir -p "$out"

# One cycle is 52 s of real time and about 49 s of game time (the crash runs at
# half speed, adverts at none).
cycles=$(( game_seconds * 110 / 100 / 49 + 1 ))
awk -v cycles="$cycles" 'BEGIN {
  print "# The soak: win, shop, sound switch, crash, restart, crash, menu; again."
  t = 8
  for (c = 0; c < cycles; c++) {
    printf "%.2f click PlayButton\n%.2f tap-object 0\n", t, t + 2
    printf "%.2f down ActionButton\n%.2f up ActionButton\n", t + 8, t + 8.25
    printf "%.2f down ActionButton\n%.2f up ActionButton\n", t + 8.55, t + 8.95
    printf "%.2f click ShopButton\n%.2f click SelectButton\n", t + 16, t + 18
    printf "%.2f click SoundButton\n%.2f click SoundButton\n", t + 20, t + 21
    printf "%.2f click PlayButton\n%.2f tap-object 0\n", t + 22, t + 24
    printf "%.2f down ActionButton\n%.2f up ActionButton\n", t + 30, t + 30.1
    printf "%.2f click RestartButton\n", t + 37
    printf "%.2f down ActionButton\n%.2f up ActionButton\n", t + 43, t + 43.1
    printf "%.2f click MenuButton\n", t + 50
    t += 52
  }
}' >"$out/input.txt"
real_seconds=$(( 8 + cycles * 52 ))

SECONDS=0
./build/fennwick --headless --seconds "$real_seconds" --data-dir "$out/data" \
  --input "$out/input.txt" --trace "$out/trace.jsonl" >"$out/stdout.txt" 2>"$out/stderr.txt" &
pid=$!
# Samples of "<game seconds> <resident kB>" while it runs.
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  game=$(tail -c 600 "$out/trace.jsonl" 2>/dev/null | tail -1 | grep -o '"time":[0-9.e+-]*' | cut -d: -f2 || true)
  [ -n "$rss" ] && [ -n "$game" ] && echo "$game $rss" >>"$out/rss.txt"
  sleep 0.05
done
wait "$pid" && status=0 || status=$?
wall=$SECONDS

errors=$(grep -ac '"kind":"error"\|"level":"error"' "$out/trace.jsonl" || true)
read -r first_rss < <(awk 'NR == 1 {print $2}' "$out/rss.txt")
read -r minute5_rss < <(awk '$1 >= 300 {print $2; exit}' "$out/rss.txt")
read -r end_game end_rss < <(tail -1 "$out/rss.txt")
change=$(awk -v a="$minute5_rss" -v b="$end_rss" 'BEGIN {printf "%.1f", 100 * (b - a) / a}')
within=$(awk -v c="$change" 'BEGIN {print (c <= 10 && c >= -10) ? 1 : 0}')
echo "soak: $(tail -1 "$out/stdout.txt" | sed 's/^fennwick: //') in ${wall} s of wall time"
echo "soak: resident memory $((first_rss / 1024)) MB at the start, $((minute5_rss / 1024)) MB at minute 5, $((end_rss / 1024)) MB at the end (${change} % since minute 5, at game second ${end_game%.*})"
echo "soak: $errors error lines in the trace; exit status $status"
if [ "$status" -ne 0 ] || [ "$errors" -ne 0 ] || [ "$within" -ne 1 ]; then
  echo "soak: FAILED"
  exit 1
fi
echo "soak: passed"
