#!/bin/sh
# same_as_native.sh NATIVE_EXPORTER EMULATOR EXPORTER FIRST COUNT
# Textures FIRST .. FIRST + COUNT - 1 in raw form from a cross build's
# exporter (run through EMULATOR) and from the native build's, byte for byte:
# the sequence is the same on every processor.
native=$1
emulator=$2
exporter=$3
first=$4
count=$5
if [ ! -x "$native" ]; then
    echo "no native exporter at $native: build the release configuration first"
    exit 1
fi
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
"$native" --first "$first" --count "$count" --output "$dir/native.raw" || exit 1
"$emulator" "$exporter" --first "$first" --count "$count" --output "$dir/cross.raw" || exit 1
if ! difference=$(cmp "$dir/native.raw" "$dir/cross.raw"); then
    # cmp counts bytes from 1; a texture is 65536 bytes.
    byte=$(printf '%s\n' "$difference" | sed -n 's/.* byte \([0-9]*\).*/\1/p')
    if [ -n "$byte" ]; then
        echo "texture $((first + (byte - 1) / 65536)) differs: $difference"
    else
        echo "$difference"
    fi
    exit 1
fi
echo "textures $first to $((first + count - 1)) agree"
