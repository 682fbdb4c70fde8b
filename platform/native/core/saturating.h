// Integer arithmetic on coordinates that cannot overflow: sums and
// differences are worked out in 64 bits and brought back into an int's range
// at its ends, so a rectangle built from extreme arguments saturates instead
// of wrapping (which would be undefined behaviour).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include <kelpie/win32_api.h>

namespace brindle::platform::native {

constexpr int ClampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

constexpr int AddSaturated(int a, int b) {
    return ClampToInt(int64_t{a} + b);
}

constexpr int SubtractSaturated(int a, int b) {
    return ClampToInt(int64_t{a} - b);
}

// A rectangle's extents; negative when right < left (or bottom < top).
constexpr int RectWidth(const RECT& rect) {
    return SubtractSaturated(rect.right, rect.left);
}
constexpr int RectHeight(const RECT& rect) {
    return SubtractSaturated(rect.bottom, rect.top);
}

// `rect` with its right and bottom edges at least its left and top: a
// rectangle a window procedure gave upside down is empty.
constexpr RECT NotInverted(const RECT& rect) {
    return {rect.left, rect.top, rect.right < rect.left ? rect.left : rect.right,
            rect.bottom < rect.top ? rect.top : rect.bottom};
}

// `rect` moved by (dx, dy).
constexpr RECT OffsetSaturated(const RECT& rect, int dx, int dy) {
    return {AddSaturated(rect.left, dx), AddSaturated(rect.top, dy), AddSaturated(rect.right, dx),
            AddSaturated(rect.bottom, dy)};
}

}  // namespace brindle::platform::native
