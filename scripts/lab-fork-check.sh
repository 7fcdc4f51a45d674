#!/usr/bin/env bash
# The lab forks each attempt from a worker that has played the standing before
# the first press once; its outcomes must be those of a fresh engine per
# attempt. Compares every attempt of a small grid on a few levels, with and
# without --landings. ctest runs it.
#
#   scripts/lab-fork-check.sh LAB
set -euo pipefail
lab=${1:?usage: lab-fork-check.sh PATH-TO-fennwick-lab}
grid=(--hold 0.3:0.6:0.15 --tuck 0.45:0.75:0.15 --length 0.5:1.5:0.5 --list --jobs 2)
status=0
check() {
  if ! diff <("$lab" "$@" --fresh) <("$lab" "$@"); then
    echo "lab-fork-check: forked attempts differ from fresh ones: $*" >&2
    status=1
  fi
}
for level in 0 9; do check --level "$level" "${grid[@]}"; done
check --level 0 --landings "${grid[@]}"
exit $status
