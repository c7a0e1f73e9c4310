#!/usr/bin/env bash
# Runs game_bench only on a core that core_meter finds quiet, and meters
# the core again after the run: a run whose second reading is over the
# limit was slowed on the way and is marked "busy after".
#
#   bench/quiet_runs.sh BUILD FILTER [RUNS] [LIMIT] [SECONDS]
#
# BUILD is a Release build with game_bench and core_meter, FILTER a
# --benchmark_filter, RUNS the runs wanted (10), LIMIT the meter's highest
# reading that counts as quiet (0.298 ns a lookup: a quiet core reads 0.294
# here; on another machine read it off a few runs of core_meter on every
# core), SECONDS how long to look for quiet cores (900).
set -u
build=$(cd "$1" && pwd) filter=$2 runs=${3:-10} limit=${4:-0.298} seconds=${5:-900}
meter=$build/core_meter
quiet() { awk -v m="$1" -v l="$limit" 'BEGIN { exit !(m <= l) }'; }
got=0
end=$((SECONDS + seconds))
while [ "$got" -lt "$runs" ] && [ "$SECONDS" -lt "$end" ]; do
  for core in $(seq 0 $(($(nproc) - 1))); do
    before=$(taskset -c "$core" "$meter")
    quiet "$before" || continue
    # The figures each benchmark prints as a line of its own, joined.
    out=$(cd "$build/data" && taskset -c "$core" ../game_bench --benchmark_filter="$filter" 2>&1 |
          grep -E '^(tick|whole|map-view|digest)' | paste -sd ' ')
    after=$(taskset -c "$core" "$meter")
    mark=""
    quiet "$after" || mark=" (busy after)"
    echo "core $core, meter $before then $after$mark: $out"
    got=$((got + 1))
    [ "$got" -ge "$runs" ] && break
  done
  sleep 0.5
done
