#!/usr/bin/env bash
# Builds the whole tree with clang into build-clang/, warnings fatal, so that code only GCC
# accepts is found before it lands. Not part of the test command (it would double its time):
# run it before a change is merged.
#   bash tools/check-clang.sh [ninja targets...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
clangxx=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$clangxx" ]; then
  echo "check-clang: clang++ is not installed (apt-get install clang)" >&2
  exit 1
fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/rotaplanner-ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
if [ ! -f build-clang/build.ninja ]; then
  # No optimisation and no debug info: this build only has to compile, and it is the slow part.
  cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O0 -g0" \
    -DCMAKE_CXX_COMPILER="$clangxx" -DRP_WARNINGS_FATAL=ON
fi
cmake --build build-clang -j "$(nproc)" ${1:+--target "$@"}
echo "check-clang: built with $("$clangxx" --version | head -1)"
