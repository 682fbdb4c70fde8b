#!/bin/sh
# compare_constants.sh NATIVE_PROBE WINE WINDOWS_PROBE
# Runs both constant probes and fails on any name whose value differs.
# Exits 77 (skipped) when the native probe has not been built.
native=$1
wine=$2
windows=$3
if [ ! -x "$native" ]; then
    echo "no native probe at $native: build the release configuration first"
    exit 77
fi
ours=$(mktemp) real=$(mktemp)
trap 'rm -f "$ours" "$real"' EXIT
"$native" > "$ours" || exit 1
"$wine" "$windows" | tr -d '\r' > "$real" || exit 1
# Names on both sides whose values differ.
awk 'NR == FNR { ours[substr($0, 1, length($0) - length($NF) - 1)] = $NF; next }
     { name = substr($0, 1, length($0) - length($NF) - 1)
       if (name in ours && ours[name] != $NF) { print name ": ours " ours[name] ", Windows " $NF; bad = 1 } }
     END { exit bad }' "$ours" "$real" || exit 1
echo "$(wc -l < "$real") values agree"
