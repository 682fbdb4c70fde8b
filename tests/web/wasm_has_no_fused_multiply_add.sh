#!/bin/sh
# wasm_has_no_fused_multiply_add.sh WASM-DIS MODULE.wasm...
# The texture sequence rounds every product and every sum on its own.
# WebAssembly's own arithmetic has no fused multiply-add; the relaxed SIMD
# proposal does (relaxed_madd, once relaxed_fma), and a module using it may
# fuse or not as the engine likes. Fails on any such instruction, and when
# a listing shows no multiply at all, which would mean it was not read.
wasm_dis=$1
shift
status=0
for module in "$@"; do
    listing=$("$wasm_dis" "$module") || { echo "cannot read $module"; exit 1; }
    fused=$(printf '%s\n' "$listing" |
        grep -E '\((f32x4|f64x2)\.(relaxed_(n?madd|fm[as])|q?fm[as])' | sort | uniq -c)
    if [ -n "$fused" ]; then
        printf 'fused multiply-adds in %s:\n%s\n' "$module" "$fused" | head -20
        status=1
        continue
    fi
    if ! printf '%s\n' "$listing" | grep -qE '\((f32|f32x4)\.mul( |\)|$)'; then
        echo "no single-precision multiply found in the listing of $module"
        status=1
        continue
    fi
    echo "no fused multiply-add in $module"
done
exit $status
