#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, then configures and builds into build/.
# Run by demo.sh, test.sh and screenshots.sh; safe to run again (installs and rebuilds only what
# is missing).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/common.sh

# Beside the build: Qt's Polish texts, the group server's PostgreSQL driver, server and
# password hashing, the benchmark (built with everything), the format check of the test command
# and pdftotext, with which a test reads back a printed PDF.
rp_install "${RP_BUILD_PACKAGES[@]}" qt6-translations-l10n libqt6sql6-psql postgresql libsodium-dev \
           libbenchmark-dev clang-format poppler-utils
rp_compiler_cache
# The test command's build treats warnings as errors; an older build/ is switched over once.
if [ ! -f build/build.ninja ] || ! grep -q '^RP_WARNINGS_FATAL:BOOL=ON$' build/CMakeCache.txt; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRP_WARNINGS_FATAL=ON
fi
cmake --build build -j "$(nproc)"
