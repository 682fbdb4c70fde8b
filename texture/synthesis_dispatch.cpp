// The choice of synthesis path: the table of paths this build has, the
// processor check, and BRINDLE_SYNTHESIS, read once at the first synthesis.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "texture/synthesis_paths.h"

namespace brindle::texture_internal {
namespace {

using Synthesizer = void (*)(const TextureSwitches&, const FeaturePoint*, const Vec3*,
                             SynthesisScratch&, Pixel*);

struct PathEntry {
    SynthesisPath path;
    bool (*runs_here)();
    Synthesizer synthesize;
};

bool Always() {
    return true;
}

#if defined(BRINDLE_HAVE_SSE_PATH) || defined(BRINDLE_HAVE_AVX2_PATH)
// Each initialises the feature bits even when called before the runtime's
// own constructors have run (from another static initialiser).
bool ProcessorHasSse41() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1");
}

bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

// The paths this build has, slowest first; the automatic choice is the last
// one that runs here.
constexpr PathEntry kPaths[] = {
    {SynthesisPath::kScalar, &Always, &SynthesizeTextureScalar},
#ifdef BRINDLE_HAVE_SSE_PATH
    {SynthesisPath::kSse, &ProcessorHasSse41, &SynthesizeTextureSse},
#endif
#ifdef BRINDLE_HAVE_AVX2_PATH
    {SynthesisPath::kAvx2, &ProcessorHasAvx2, &SynthesizeTextureAvx2},
#endif
#ifdef BRINDLE_HAVE_NEON_PATH
    {SynthesisPath::kNeon, &Always, &SynthesizeTextureNeon},
#endif
#ifdef BRINDLE_HAVE_WASM_SIMD_PATH
    {SynthesisPath::kWasmSimd, &Always, &SynthesizeTextureWasmSimd},
#endif
};

const PathEntry* FindEntry(SynthesisPath path) {
    for (const PathEntry& entry : kPaths) {
        if (entry.path == path) {
            return &entry;
        }
    }
    return nullptr;
}

const PathEntry& FastestEntry() {
    static const PathEntry* const fastest = [] {
        const PathEntry* best = &kPaths[0];
        for (const PathEntry& entry : kPaths) {
            if (entry.runs_here()) {
                best = &entry;
            }
        }
        return best;
    }();
    return *fastest;
}

constexpr SynthesisPath kNamedPaths[] = {SynthesisPath::kAuto, SynthesisPath::kScalar,
                                         SynthesisPath::kSse,  SynthesisPath::kAvx2,
                                         SynthesisPath::kNeon, SynthesisPath::kWasmSimd};

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char la = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        if (la != *b) {
            return false;
        }
    }
    return *a == *b;
}

std::atomic<SynthesisPath> g_forced_path{SynthesisPath::kAuto};

const PathEntry& ChosenAtStart() {
    static const PathEntry* const chosen = [] {
        const SynthesisPathChoice choice = ChooseSynthesisPath(std::getenv("BRINDLE_SYNTHESIS"));
        if (choice.warning[0] != '\0') {
            std::fprintf(stderr, "%s\n", choice.warning);
        }
        return FindEntry(choice.path);
    }();
    return *chosen;
}

// The entry that runs: a forced path, else the one chosen at the first use.
const PathEntry& ActiveEntry() {
    const SynthesisPath forced = g_forced_path.load(std::memory_order_relaxed);
    if (forced != SynthesisPath::kAuto) {
        return *FindEntry(forced);
    }
    return ChosenAtStart();
}

}  // namespace

SynthesisPathChoice ChooseSynthesisPath(const char* setting) {
    SynthesisPathChoice choice{FastestEntry().path, {}};
    if (setting == nullptr || setting[0] == '\0') {
        return choice;
    }
    const char* fastest = SynthesisPathName(choice.path);
    for (SynthesisPath path : kNamedPaths) {
        if (!SameNameIgnoringCase(setting, SynthesisPathName(path))) {
            continue;
        }
        if (path == SynthesisPath::kAuto) {
            return choice;
        }
        if (SynthesisPathSupported(path)) {
            choice.path = path;
        } else {
            std::snprintf(choice.warning, sizeof choice.warning,
                          "brindle: BRINDLE_SYNTHESIS=%s: this build or processor cannot run the "
                          "%s path; synthesising on %s",
                          setting, SynthesisPathName(path), fastest);
        }
        return choice;
    }
    std::snprintf(choice.warning, sizeof choice.warning,
                  "brindle: BRINDLE_SYNTHESIS=%.40s names no synthesis path (scalar, sse, avx2, "
                  "neon, simd128 or auto); synthesising on %s",
                  setting, fastest);
    return choice;
}

void SynthesizeWith(const TextureSwitches& switches, const FeaturePoint* points,
                    const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
    ActiveEntry().synthesize(switches, points, colours, scratch, out);
}

bool SynthesisPathSupported(SynthesisPath path) {
    if (path == SynthesisPath::kAuto) {
        return true;
    }
    const PathEntry* entry = FindEntry(path);
    return entry != nullptr && entry->runs_here();
}

bool SetSynthesisPath(SynthesisPath path) {
    if (!SynthesisPathSupported(path)) {
        return false;
    }
    g_forced_path.store(path, std::memory_order_relaxed);
    return true;
}

SynthesisPath ActiveSynthesisPath() {
    return ActiveEntry().path;
}

const char* SynthesisPathName(SynthesisPath path) {
    switch (path) {
        case SynthesisPath::kAuto:
            return "auto";
        case SynthesisPath::kScalar:
            return "scalar";
        case SynthesisPath::kSse:
            return "sse";
        case SynthesisPath::kAvx2:
            return "avx2";
        case SynthesisPath::kNeon:
            return "neon";
        case SynthesisPath::kWasmSimd:
            return "simd128";
    }
    return "unknown";
}

}  // namespace brindle::texture_internal

namespace brindle {

const char* SynthesisPathInUse() {
    return texture_internal::SynthesisPathName(texture_internal::ActiveSynthesisPath());
}

}  // namespace brindle
