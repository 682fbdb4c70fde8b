// Included ahead of every C++ file of the web build: the libc++ of Debian's
// emscripten 3.1.6 has <bit> without std::bit_cast, which its clang can do
// with a builtin. Newer libc++ versions have their own, and this adds
// nothing there.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

namespace std {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast between types of different sizes");
    static_assert(is_trivially_copyable_v<To> && is_trivially_copyable_v<From>,
                  "bit_cast of a type that is not trivially copyable");
    return __builtin_bit_cast(To, from);
}

}  // namespace std
#endif
