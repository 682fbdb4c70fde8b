#include "texture/random.h"

namespace brindle {
namespace {

// A thread that draws before it seeds starts from state 1.
thread_local uint32_t t_state = 1;

}  // namespace

uint32_t AdvanceRandomState(uint32_t state, uint64_t draws) {
    // k steps of s -> a*s + c form the affine map s -> A*s + C. Squaring the
    // one-step map and composing the powers that k's bits select gives A and
    // C in O(log k); all arithmetic wraps modulo 2^32 like the recurrence.
    uint32_t total_mul = 1, total_add = 0;
    uint32_t step_mul = kRandomMultiplier, step_add = kRandomIncrement;
    while (draws != 0) {
        if (draws & 1u) {
            total_mul *= step_mul;
            total_add = total_add * step_mul + step_add;
        }
        step_add *= step_mul + 1u;
        step_mul *= step_mul;
        draws >>= 1;
    }
    return state * total_mul + total_add;
}

void SeedRandom(uint32_t seed) {
    t_state = seed;
}

int DrawRandom() {
    t_state = StepRandomState(t_state);
    return RandomOutput(t_state);
}

void SkipRandom(uint64_t draws) {
    t_state = AdvanceRandomState(t_state, draws);
}

uint32_t GetRandomState() {
    return t_state;
}

void SetRandomState(uint32_t state) {
    t_state = state;
}

}  // namespace brindle
