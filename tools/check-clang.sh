#!/usr/bin/env bash
# Builds the whole tree with clang into build-clang/, warnings fatal, so that code only GCC
# accepts is found before it lands. Not part of the test command (it would double its time):
# run it before a change is merged.
#   bash tools/check-clang.sh [ninja targets...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/common.sh
rp_install "${RP_BUILD_PACKAGES[@]}" clang
clangxx=$(command -v clang++-14 || command -v clang++)
rp_compiler_cache
if [ ! -f build-clang/build.ninja ]; then
  # No optimisation and no debug info: this build only has to compile, and it is the slow part.
  # File by file and without precompiled headers, so that a file missing an include fails here.
  cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O0 -g0" \
    -DCMAKE_CXX_COMPILER="$clangxx" -DRP_WARNINGS_FATAL=ON -DRP_PRECOMPILED_HEADERS=OFF -DRP_UNITY_BUILD=OFF
fi
cmake --build build-clang -j "$(nproc)" ${1:+--target "$@"}
echo "check-clang: built with $("$clangxx" --version | head -1)"
