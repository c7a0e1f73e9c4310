#!/usr/bin/env bash
# Copies the game's sources into the fuzz build tree with their text turned
# from UTF-8 into code page 1251: clang cannot convert narrow literals
# itself (it takes the bytes as they stand). Only changed files are
# rewritten, so the build stays incremental.
set -euo pipefail
src=$1 out=$2
shift 2
mkdir -p "$out"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
# Each argument is a folder or a single file.
for dir in "$@"; do
  while IFS= read -r -d '' f; do
    rel=${f#"$src"/}
    dst="$out/$rel"
    # Characters outside the code page can only be in comments (g++ refuses
    # them in the narrow literals), so they are dropped.
    iconv -c -f UTF-8 -t CP1251 "$f" >"$tmp" 2>/dev/null || true
    if ! cmp -s "$tmp" "$dst"; then
      mkdir -p "$(dirname "$dst")"
      cp "$tmp" "$dst"
    fi
  done < <(find "$src/$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
# Files whose source is gone go too.
while IFS= read -r -d '' f; do
  [ -e "$src/${f#"$out"/}" ] || rm -f "$f"
done < <(find "$out" -type f -print0)
