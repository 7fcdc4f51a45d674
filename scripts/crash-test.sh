#!/usr/bin/env bash
# The crash test with N kills (default 1000): a child saving purchases and wins
# is killed with SIGKILL at random moments, and the preferences file must hold
# the last finished save after each. Prints its figures; CI runs 50 through ctest.
#
#   scripts/crash-test.sh [N] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target fennwick-crash-test >/dev/null
exec ./build/fennwick-crash-test --kills "${1:-1000}" --seed "${2:-1}"
