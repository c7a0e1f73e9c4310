#!/usr/bin/env bash
# The seeds of every target into BUILD/seeds/<target>/: the kit's files
# that target's reader reads (up to 256 KiB each, larger ones slow every
# run), then what the target writes itself when FUZZ_SEED_DIR is set (files
# the kit does not hold: saves, command buffers, network messages).
set -euo pipefail
build=$(cd "$1" && pwd)
data="$build/data"
rm -rf "$build/seeds"
# target: the kit's files it starts from. The map reader starts from the
# smallest kit map, which fills every section of the file, and the largest,
# which takes the sizes to the format's edge; the maps between add neither,
# and each input costs as much as its cells.
table='
mpf_fuzz       *.mpf
mapa_fuzz      wilds64.kv wide254.kv
nation_fuzz    PEOPLES.nds Orcs.nds
weapons_fuzz   weapon.nds
aiplan_fuzz    Default.ai
rlc_fuzz       *.rlc *.rlx
gac_fuzz       *.gac
gmc_fuzz       *.gmc
grd_fuzz       *.grd
lockdat_fuzz   lock.dat
random_fuzz    random.lst
tcomp_fuzz     tcomp.txt
nres_fuzz      nres.dat
walls_fuzz     info.dat
bpx_fuzz       *.bpx
soundlist_fuzz SoundList.txt
wav_fuzz       *.wav
'
while read -r target globs; do
  [ -n "$target" ] || continue
  mkdir -p "$build/seeds/$target"
  (cd "$data" && for g in $globs; do
     for f in $g; do
       if [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 262144 ]; then cp "$f" "$build/seeds/$target/${f// /_}"; fi
     done
   done)
done <<<"$table"
# Then the files the readers' tests wrote (tools/run-tests keeps them in
# build-test/fuzz-seeds/, named <hash>-<the test's own name>), sorted to the
# targets by name, case ignored.
fixtures=${FUZZ_FIXTURE_SEEDS:-$(cd "$(dirname "$0")/../.." && pwd)/build-test/fuzz-seeds}
fixture_table='
mpf_fuzz       *.mpf
mapa_fuzz      *.kv
nation_fuzz    *.nds
weapons_fuzz   *.nds
aiplan_fuzz    *.ai
rlc_fuzz       *.rlc *.rlx
gac_fuzz       *.gac
gmc_fuzz       *.gmc
grd_fuzz       *.grd
lockdat_fuzz   *lock.dat
random_fuzz    *.lst
settings_fuzz  *mode.dat
tcomp_fuzz     *tcomp.txt
nres_fuzz      *nres.dat
walls_fuzz     *info.dat
bpx_fuzz       *.bpx
soundlist_fuzz *soundlist.txt
wav_fuzz       *.wav
save_fuzz      *.sav
'
if [ -d "$fixtures" ]; then
  while read -r target globs; do
    [ -n "$target" ] || continue
    mkdir -p "$build/seeds/$target"
    # At most 40 a target, taken in the order of their hashes: a few
    # hundred tests write near-copies of one small file. awk reads to the
    # end, so sort never writes into a closed pipe (a SIGPIPE under
    # pipefail would end the script).
    for g in $globs; do find "$fixtures" -maxdepth 1 -type f -iname "$g"; done | sort | awk 'NR <= 40' |
      while read -r f; do cp "$f" "$build/seeds/$target/"; done
  done <<<"$fixture_table"
fi
for t in $(cat "$build/targets.txt"); do
  mkdir -p "$build/seeds/$t"
  FUZZ_SEED_DIR="$build/seeds/$t" ASAN_OPTIONS=detect_leaks=0 "$build/tests/fuzz/$t" -runs=0 >/dev/null 2>&1 ||
    { echo "seeds.sh: $t failed to start" >&2; exit 1; }
done
