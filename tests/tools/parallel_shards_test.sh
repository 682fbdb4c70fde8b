#!/bin/sh
# The GNU parallel recipe of docs/exporter.md, run locally: raw shards,
# concatenated in shard order, are one export byte for byte, and PNG shards
# into one directory under a --name pattern give the one export's files,
# every name once.
#
#   parallel_shards_test.sh <parallel> <brindle-export> <work dir>
set -eu
parallel=$1 exporter=$2 work=$3
rm -rf "$work"
mkdir -p "$work/raw" "$work/one"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Raw: eight shards of 25, each to its own file ({#}: the shard's number).
"$parallel" --will-cite -j 4 "$exporter" --first {} --count 25 -j 1 -o "$work/raw/part-{#}.raw" \
  ::: $(seq 0 25 175)
"$exporter" --count 200 -o "$work/one.raw"
shards=""
for n in $(seq 1 8); do shards="$shards $work/raw/part-$n.raw"; done
# shellcheck disable=SC2086
cat $shards >"$work/joined.raw"
cmp -s "$work/joined.raw" "$work/one.raw" || fail "the joined raw shards differ from one export"

# Raw again, to standard output, kept in order by -k.
"$parallel" --will-cite -k -j 4 "$exporter" --first {} --count 25 -j 1 ::: $(seq 0 25 175) \
  >"$work/kept.raw"
cmp -s "$work/kept.raw" "$work/one.raw" || fail "parallel -k's output differs from one export"

# PNG: the shards write into one directory at once.
"$parallel" --will-cite -j 4 "$exporter" -f png --first {} --count 25 -j 1 -o "$work/pngs" \
  --name 'brindle-%08d.png' ::: $(seq 0 25 175)
"$exporter" -f png --count 200 -o "$work/one" --name 'brindle-%08d.png'
[ "$(ls -A "$work/pngs" | wc -l)" -eq 200 ] || fail "the PNG shards made $(ls -A "$work/pngs" | wc -l) files, not 200"
diff -r "$work/pngs" "$work/one" >/dev/null || fail "the PNG shards differ from one export"

[ "$failures" -eq 0 ] && echo PASS
