#!/bin/sh
# no_fused_multiply_add.sh OBJDUMP LIBRARY
# The texture sequence rounds every product and every sum on its own, so the
# library must hold no fused multiply-add (AArch64 compilers form them from a
# multiply and an add unless told not to). Fails on any, and when the listing
# shows no multiply at all, which would mean it was not read.
listing=$("$1" -d "$2") || exit 1
fused=$(printf '%s\n' "$listing" |
    grep -E '[[:space:]](fn?m(add|sub)|fml[as]|vfn?m(add|sub)[0-9a-z]*)[[:space:]]')
if [ -n "$fused" ]; then
    printf 'fused multiply-adds in %s:\n%s\n' "$2" "$fused" | head -20
    exit 1
fi
if ! printf '%s\n' "$listing" | grep -qE '[[:space:]](fmul|v?mul[sp][sd])[[:space:]]'; then
    echo "no multiply found in the listing of $2"
    exit 1
fi
echo "no fused multiply-add in $2"
