#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Runs apt-get as root, or through sudo when invoked by a normal user.
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang-format tzdata
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri xvfb xauth
  libstb-dev fonts-dejavu-core sox default-jdk-headless
  libcurl4-openssl-dev libsqlite3-dev sqlite3 libbullet-dev nlohmann-json3-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
"${SUDO[@]}" apt-get update
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
