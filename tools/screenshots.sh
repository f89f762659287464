#!/usr/bin/env bash
# Renders every window and dialog state on a fresh demo station into PNG files:
#   bash tools/screenshots.sh OUT
set -euo pipefail
out=$(realpath -m "${1:?usage: tools/screenshots.sh OUT}")
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The demo and the gallery get their own settings, so they never meet a running program's server.
export XDG_CONFIG_HOME="$home/config"
build/bin/rotaplanner-cli demo --home "$home/station" >/dev/null
QT_QPA_PLATFORM=offscreen build/bin/rotaplanner-gallery --home "$home/station" --out "$out"
