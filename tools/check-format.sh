#!/usr/bin/env bash
# Fails when a C++ file of the clone differs from what .clang-format makes of it.
# With --fix, formats them instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/common.sh
rp_install clang-format
format=$(command -v clang-format-14 || command -v clang-format)
if command -v git >/dev/null && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  # An unpacked archive, or a machine without git: the sources on disk, without what .gitignore
  # leaves out (build folders, the demo station) and without hidden folders.
  mapfile -t files < <(find . -mindepth 1 \( -path './build*' -o -path ./demo -o -name '.*' \) -prune -o \
                         -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
"$format" --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format says"
