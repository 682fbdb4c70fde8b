// The choice of synthesis path: the table of the paths, with what this build
// has of each, the processor check, and BRINDLE_SYNTHESIS, read once at the
// first synthesis.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "texture/synthesis_paths.h"

namespace brindle::texture_internal {
namespace {

bool Always() {
    return true;
}

bool Never() {
    return false;
}

// A path this build lacks.
constexpr SynthesisPathCode kAbsent{&Never, nullptr, nullptr};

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

#ifdef BRINDLE_HAVE_SSE_PATH
constexpr SynthesisPathCode kSseCode{&ProcessorHasSse41, &SynthesizeTextureSse, &ConvertTextureSse};
#else
constexpr SynthesisPathCode kSseCode = kAbsent;
#endif
#ifdef BRINDLE_HAVE_AVX2_PATH
constexpr SynthesisPathCode kAvx2Code{&ProcessorHasAvx2, &SynthesizeTextureAvx2,
                                      &ConvertTextureAvx2};
#else
constexpr SynthesisPathCode kAvx2Code = kAbsent;
#endif
#ifdef BRINDLE_HAVE_NEON_PATH
constexpr SynthesisPathCode kNeonCode{&Always, &SynthesizeTextureNeon, &ConvertTextureNeon};
#else
constexpr SynthesisPathCode kNeonCode = kAbsent;
#endif
#ifdef BRINDLE_HAVE_WASM_SIMD_PATH
constexpr SynthesisPathCode kWasmSimdCode{&Always, &SynthesizeTextureWasmSimd,
                                          &ConvertTextureWasmSimd};
#else
constexpr SynthesisPathCode kWasmSimdCode = kAbsent;
#endif

// The paths, slowest first; the automatic choice is the last one that runs
// here. tests/texture/CMakeLists.txt reads the names from these lines.
constexpr SynthesisPathEntry kPaths[] = {
    {SynthesisPath::kScalar, "scalar", {&Always, &SynthesizeTextureScalar, nullptr}},
    {SynthesisPath::kSse, "sse", kSseCode},
    {SynthesisPath::kAvx2, "avx2", kAvx2Code},
    {SynthesisPath::kNeon, "neon", kNeonCode},
    {SynthesisPath::kWasmSimd, "simd128", kWasmSimdCode},
};

constexpr const char* kAutoName = "auto";

const SynthesisPathEntry* FindEntry(SynthesisPath path) {
    for (const SynthesisPathEntry& entry : kPaths) {
        if (entry.path == path) {
            return &entry;
        }
    }
    return nullptr;
}

const SynthesisPathEntry& FastestEntry() {
    static const SynthesisPathEntry* const fastest = [] {
        const SynthesisPathEntry* best = &kPaths[0];
        for (const SynthesisPathEntry& entry : kPaths) {
            if (entry.code.runs_here()) {
                best = &entry;
            }
        }
        return best;
    }();
    return *fastest;
}

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char la = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
        if (la != *b) {
            return false;
        }
    }
    return *a == *b;
}

// Every name BRINDLE_SYNTHESIS takes, for the warning: "scalar, sse, ...
// or auto".
struct NameList {
    char text[48];
};

constexpr size_t NameListLength() {
    size_t length =
        std::char_traits<char>::length(" or ") + std::char_traits<char>::length(kAutoName);
    for (const SynthesisPathEntry& entry : kPaths) {
        length += std::char_traits<char>::length(entry.name) + 2;
    }
    return length - 2;
}
static_assert(NameListLength() < sizeof(NameList::text), "the warning's list of names fits");

NameList AllNames() {
    NameList list{};
    size_t used = 0;
    for (const SynthesisPathEntry& entry : kPaths) {
        used +=
            size_t(std::snprintf(list.text + used, sizeof list.text - used, "%s, ", entry.name));
    }
    // The last comma gives way to "or".
    std::snprintf(list.text + used - 2, sizeof list.text - (used - 2), " or %s", kAutoName);
    return list;
}

std::atomic<SynthesisPath> g_forced_path{SynthesisPath::kAuto};

const SynthesisPathEntry& ChosenAtStart() {
    static const SynthesisPathEntry* const chosen = [] {
        const SynthesisPathChoice choice = ChooseSynthesisPath(std::getenv("BRINDLE_SYNTHESIS"));
        if (choice.warning[0] != '\0') {
            std::fprintf(stderr, "%s\n", choice.warning);
        }
        return FindEntry(choice.path);
    }();
    return *chosen;
}

// The entry that runs: a forced path, else the one chosen at the first use.
const SynthesisPathEntry& ActiveEntry() {
    const SynthesisPath forced = g_forced_path.load(std::memory_order_relaxed);
    if (forced != SynthesisPath::kAuto) {
        return *FindEntry(forced);
    }
    return ChosenAtStart();
}

}  // namespace

std::span<const SynthesisPathEntry> SynthesisPathTable() {
    return kPaths;
}

SynthesisPathChoice ChooseSynthesisPath(const char* setting) {
    SynthesisPathChoice choice{FastestEntry().path, {}};
    if (setting == nullptr || setting[0] == '\0' || SameNameIgnoringCase(setting, kAutoName)) {
        return choice;
    }
    const char* fastest = SynthesisPathName(choice.path);
    for (const SynthesisPathEntry& entry : kPaths) {
        if (!SameNameIgnoringCase(setting, entry.name)) {
            continue;
        }
        if (entry.code.runs_here()) {
            choice.path = entry.path;
        } else {
            std::snprintf(choice.warning, sizeof choice.warning,
                          "brindle: BRINDLE_SYNTHESIS=%s: this build or processor cannot run the "
                          "%s path; synthesising on %s",
                          setting, entry.name, fastest);
        }
        return choice;
    }
    std::snprintf(choice.warning, sizeof choice.warning,
                  "brindle: BRINDLE_SYNTHESIS=%.40s names no synthesis path (%.47s); synthesising "
                  "on %s",
                  setting, AllNames().text, fastest);
    return choice;
}

void SynthesizeWith(const TextureSwitches& switches, const FeaturePoint* points,
                    const Vec3* colours, SynthesisScratch& scratch, Pixel* out) {
    ActiveEntry().code.synthesize(switches, points, colours, scratch, out);
}

bool SynthesisPathSupported(SynthesisPath path) {
    if (path == SynthesisPath::kAuto) {
        return true;
    }
    const SynthesisPathEntry* entry = FindEntry(path);
    return entry != nullptr && entry->code.runs_here();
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
    if (path == SynthesisPath::kAuto) {
        return kAutoName;
    }
    const SynthesisPathEntry* entry = FindEntry(path);
    return entry != nullptr ? entry->name : "unknown";
}

}  // namespace brindle::texture_internal

namespace brindle {

const char* SynthesisPathInUse() {
    return texture_internal::SynthesisPathName(texture_internal::ActiveSynthesisPath());
}

}  // namespace brindle
