#!/usr/bin/env bash
# Fails when a window does engine work itself: sends a server request, takes the library lock
# or writes a file. Windows ask a model or module for that, where it is tested without widgets.
# Works on the files on disk, so it needs neither git nor a build.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Each rule: what it forbids, and the pattern (extended regular expression) that finds it.
rules=(
  "a server request|SyncRequest|QueueRequest|QueueBatchRequest|RequestObj\(|RequestLine\(|\bTDBClient\b|#include \"(server|db/uDBClient)"
  "the library lock|LibraryLock\(|SongsModule->(Lock|Unlock)\(|std::(lock_guard|unique_lock|scoped_lock)"
  "a file written|WriteFileAtomically|QSaveFile|QIODevice::(WriteOnly|ReadWrite|Append)|std::ofstream|fopen\("
)
# Exceptions, each a path prefix and the rule it may break. The gallery is no window: it builds
# its demo station's sample files. The rule messages still probe the disk for why a rule file
# could not be saved, until the rule files' save tells them.
allowed=(
  "ui/gallery/|a file written"
  "ui/rules/uRuleMessages.cpp|a file written"
)

failed=0
for rule in "${rules[@]}"; do
  what=${rule%%|*}
  pattern=${rule#*|}
  while IFS= read -r hit; do
    file=${hit%%:*}
    for exception in "${allowed[@]}"; do
      [[ "$file" == "${exception%%|*}"* && "$what" == "${exception#*|}" ]] && continue 2
    done
    rest=${hit#*:}
    echo "$file:${rest%%:*}: a window does engine work ($what): ${rest#*:}"
    failed=1
  done < <(grep -rnE --include='*.cpp' --include='*.h' "$pattern" ui | sort)
done

if [ "$failed" -ne 0 ]; then
  echo "ui layering: move the work above into the model or module the window shows" >&2
  exit 1
fi
echo "ui layering: no window sends requests, takes the library lock or writes files"
