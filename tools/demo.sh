#!/usr/bin/env bash
# Installs, builds, prepares a demo program folder (demo/) when there is none and runs the
# program's main job on it: the windowed program where a display exists, otherwise a week of
# playlists generated and accepted from the command line, with the week's quality report.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
home="$PWD/demo"
cli=build/bin/rotaplanner-cli
if [ ! -e "$home/konfig.dat" ]; then
  mkdir -p "$home"
  "$cli" demo --home "$home"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/rotaplanner ]; then
  exec build/bin/rotaplanner --home "$home"
fi
# The week starts at the first day not yet accepted, so that running this again goes on with the
# next week instead of refusing days that are already history.
day=$(date +%F)
while [ -e "$home/Plan/Historia/$(date -d "$day" +%Y%m%d).plh" ]; do
  day=$(date -d "$day + 1 day" +%F)
done
"$cli" generate --home "$home" --date "$day" --days 7 --accept --on-empty continue
"$cli" show --home "$home" --date "$day"
# How the week rotates the categories and fits its hours.
"$cli" report --home "$home" --from "$day" --days 7
