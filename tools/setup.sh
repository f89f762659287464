#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then configures and builds into build/.
# Sourced by demo.sh and test.sh; safe to run again (installs and rebuilds only what is missing).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

packages=(cmake ninja-build g++ ccache pkg-config qt6-base-dev qt6-charts-dev libqt6sql6-sqlite qt6-translations-l10n
          libgtest-dev libgmock-dev libbenchmark-dev clang-format poppler-utils
          libqt6sql6-psql postgresql libsodium-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# The compiler cache lives outside the clone, so a fresh clone still reuses earlier builds.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/rotaplanner-ccache}"
# Paths relative to the clone, so a fresh clone in another folder still hits the cache.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
mkdir -p "$CCACHE_DIR"
# The test command's build treats warnings as errors; an older build/ is switched over once.
if [ ! -f build/build.ninja ] || ! grep -q '^RP_WARNINGS_FATAL:BOOL=ON$' build/CMakeCache.txt; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRP_WARNINGS_FATAL=ON
fi
cmake --build build -j "$(nproc)"
