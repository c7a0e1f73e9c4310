#!/usr/bin/env bash
# tools/check-layers on a copy of the game's sources: the copy as it is
# passes, and each include planted below makes it fail (or, where the layer
# may include it, pass). Takes the lists the build gives the check:
#   tests/tools/check_layers_test.sh SIM_SOURCE... -- VIEW_SOURCE...
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# The copy: the check and every folder a listed source is in.
mkdir -p "$tree/tools" "$tree/saved"
cp "$root/tools/check-layers" "$tree/tools/"
args=()
declare -A dirs=()
for a in "$@"; do
  if [ "$a" != "--" ]; then
    a=${a#"$root/"}
    dirs["${a%/*}"]=1
    a=$tree/$a
  fi
  args+=("$a")
done
for d in "${!dirs[@]}"; do
  mkdir -p "$tree/$d"
  find "$root/$d" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -exec cp -t "$tree/$d" {} +
done

check() { "$tree/tools/check-layers" "${args[@]}"; }

failures=0
if ! out=$(check 2>&1); then
  echo "the sources as they are fail the check:"
  echo "$out"
  failures=1
fi

# file | include planted at its end | what the check must say (nothing to pass)
cases=$(cat <<'EOF'
units/written.h|#include "ui/loops.h"|units/written.h includes ui/loops.h, which belongs to the presentation
units/written.h|#include "map/mapview.h"|units/written.h includes map/mapview.h, which belongs to the presentation
airsea/flyers.h|#include <SDL.h>|airsea/flyers.h includes SDL
engine/tick.cpp|#  include "ui/loops.h"  // the panels|engine/tick.cpp includes ui/loops.h
units/asks.cpp|#include "engine/this_machine.h"|units/asks.cpp includes engine/this_machine.h, this machine's own state
ai/crowd.h|#include "engine/this_machine.h"|ai/crowd.h includes engine/this_machine.h, this machine's own state
saves/save_apply.cpp|#include "engine/this_machine.h"|
platform/files.cpp|#include "engine/tick.h"|platform/files.cpp includes engine/tick.h: the platform includes only itself
platform/keys.h|#include "units/unit.h"|platform/keys.h includes units/unit.h: the platform includes only itself
platform/sound.cpp|#include <png.h>|platform/sound.cpp includes <png.h>: the platform includes only itself
platform/net.cpp|#include <SDL.h>|platform/net.cpp includes SDL, which only the window's source may
platform/platform.cpp|#include "platform/sdl_backend.h"|platform/platform.cpp includes platform/sdl_backend.h, which belongs to the window
platform/files.cpp|#include <sys/mman.h>|
platform/sdl.cpp|#include <SDL_audio.h>|
platform/sdl_backend.h|#include <SDL.h>|platform/sdl_backend.h includes SDL, which only the window's source may
EOF
)
while IFS='|' read -r file line want; do
  [ -n "$file" ] || continue
  cp "$tree/$file" "$tree/saved/file"
  echo "$line" >>"$tree/$file"
  status=0
  out=$(check 2>&1) || status=$?
  cp "$tree/saved/file" "$tree/$file"
  if [ -z "$want" ]; then
    [ $status = 0 ] && continue
    echo "$line in $file: the check fails, but the layer may include it:"
  else
    [ $status = 1 ] && grep -qF "$want" <<<"$out" && continue
    echo "$line in $file: the check exits $status without \"$want\":"
  fi
  echo "$out"
  failures=1
done <<<"$cases"
exit $failures
