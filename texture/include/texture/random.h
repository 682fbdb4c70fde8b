// The random source: a 32-bit linear congruential generator with a 15-bit
// output. Its recurrence is part of what the program shows (the texture
// sequence), so it is ours rather than the C library's rand(), which follows
// other recurrences on other platforms.
#pragma once

#include <cstdint>

namespace brindle {

inline constexpr int kRandomMax = 32767;
inline constexpr uint32_t kRandomMultiplier = 214013u;
inline constexpr uint32_t kRandomIncrement = 2531011u;

// One step of the recurrence, modulo 2^32.
constexpr uint32_t StepRandomState(uint32_t state) {
    return state * kRandomMultiplier + kRandomIncrement;
}

// The draw that a state gives: bits 16 to 30.
constexpr int RandomOutput(uint32_t state) {
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// The state reached from `state` after `draws` steps, in O(log draws).
uint32_t AdvanceRandomState(uint32_t state, uint64_t draws);

// The calling thread's state. A thread that draws before seeding starts from 1.
void SeedRandom(uint32_t seed);
int DrawRandom();
void SkipRandom(uint64_t draws);
uint32_t GetRandomState();
void SetRandomState(uint32_t state);

}  // namespace brindle
