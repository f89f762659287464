#!/usr/bin/env bash
# Builds the Debian package of the three programs (the windowed program, rotaplanner-cli and the
# database server) with the desktop entry, the icon and the documentation, and prints its path:
#   bash tools/package.sh
# Install it with: sudo apt install ./<printed path>
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/common.sh

# The build's tools; cpack's Debian generator runs `file` on what it packs and dpkg-shlibdeps
# (dpkg-dev) to find the package's library dependencies.
rp_install "${RP_BUILD_PACKAGES[@]}" dpkg-dev file
rp_compiler_cache
# The build type and flags of tools/setup.sh, so the compiler cache serves both; the package
# installs below /usr and its programs are stripped.
out=build-package
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRP_WARNINGS_FATAL=ON \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$out" -j "${RP_JOBS:-$(nproc)}" --target rotaplanner rotaplanner-cli RotaplannerDB
(cd "$out" && cpack -G DEB -B "$PWD/pkg" >/dev/null)
ls -t "$PWD/$out"/pkg/*.deb | head -n 1
