// The production synthesiser against the literal algorithm, byte for byte,
// over the start of the sequence, once with each synthesis path forced.
//
// The literal algorithm is slow (and slower still under the sanitizers), so
// it runs once per texture: each of its textures is kept as a 64-bit digest,
// and every path's textures are checked against the digests within one test.
// A mismatch is then pinned down texel by texel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/texture/texture_oracle.h"
#include "texture/random.h"
#include "texture/synthesis_paths.h"
#include "texture/texture.h"

namespace brindle {
namespace {

using texture_internal::SynthesisPath;
using texture_internal::SynthesisPathName;

// 2,000 textures natively; fewer under an instruction-set emulator, where each
// takes tens of times longer (set in tests/texture/CMakeLists.txt).
constexpr int kComparedTextures = BRINDLE_ORACLE_TEXTURES;

uint64_t Digest(const std::vector<Pixel>& pixels) {
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a over the Pixels
    for (Pixel p : pixels) {
        hash = (hash ^ p) * 0x100000001B3ull;
    }
    return hash;
}

// Runs body(first, end) on a share of [0, count) per thread. A build
// without threads (WebAssembly) runs every share on this one.
template <typename Body>
void InParallel(int count, Body body) {
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        const int first = count * t / threads, end = count * (t + 1) / threads;
        try {
            workers.emplace_back(body, first, end);
        } catch (const std::system_error&) {
            body(first, end);
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

struct OracleSequence {
    std::vector<TextureParameters> params;
    std::vector<uint64_t> digests;
};

// The oracle draws textures in sequence from each share's skip-ahead start.
const OracleSequence& Oracle() {
    static const OracleSequence sequence = [] {
        OracleSequence s;
        s.params.resize(kComparedTextures);
        s.digests.resize(kComparedTextures);
        InParallel(kComparedTextures, [&s](int first, int end) {
            SetRandomState(AdvanceRandomState(0, uint64_t(first) * kDrawsPerTexture));
            std::vector<Pixel> pixels(kTexelCount);
            for (int i = first; i < end; ++i) {
                s.params[i] = oracle::OracleDrawParameters();
                oracle::OracleSynthesize(s.params[i], pixels.data());
                s.digests[i] = Digest(pixels);
            }
        });
        return s;
    }();
    return sequence;
}

// Where texture `index` first differs from the oracle's, for the message.
std::string DescribeMismatch(int index) {
    const TextureParameters& p = Oracle().params[index];
    std::vector<Pixel> expected(kTexelCount), actual(kTexelCount);
    oracle::OracleSynthesize(p, expected.data());
    SynthesizeTexture(p, actual.data());
    for (int i = 0; i < kTexelCount; ++i) {
        if (expected[i] != actual[i]) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "texture %d (metric %d, offset %d, normalize %d): texel column %d row "
                          "%d is %06X, expected %06X",
                          index, int(p.metric), p.offset, p.normalize, i % kTextureSize,
                          i / kTextureSize, actual[i], expected[i]);
            return text;
        }
    }
    return "texture " + std::to_string(index) + " differs only between runs";
}

// Each test forces every path that the processor has, then restores the
// automatic choice. One test covers all paths so that the oracle runs once.
class OracleEquality : public ::testing::Test {
protected:
    void TearDown() override { texture_internal::SetSynthesisPath(SynthesisPath::kAuto); }

    // The automatic choice, then every path of the table that runs here.
    static std::vector<SynthesisPath> SupportedPaths() {
        std::vector<SynthesisPath> paths{SynthesisPath::kAuto};
        for (const texture_internal::SynthesisPathEntry& entry :
             texture_internal::SynthesisPathTable()) {
            if (texture_internal::SynthesisPathSupported(entry.path)) {
                paths.push_back(entry.path);
            } else {
                std::printf("path %s: not supported here, not tested\n", entry.name);
            }
        }
        return paths;
    }
};

// Which of the first textures differ from the oracle's under the current path.
std::vector<int> Mismatches(const OracleSequence& oracle) {
    std::vector<int> mismatches(kComparedTextures, 0);
    // Threads share the work, which also runs SynthesizeTexture side by side.
    InParallel(kComparedTextures, [&](int first, int end) {
        std::vector<Pixel> pixels(kTexelCount);
        for (int i = first; i < end; ++i) {
            const TextureParameters p = TextureParametersAt(i);
            if (!oracle::SameParameters(p, oracle.params[i])) {
                mismatches[i] = 1;
                continue;
            }
            SynthesizeTexture(p, pixels.data());
            mismatches[i] = Digest(pixels) != oracle.digests[i];
        }
    });
    return mismatches;
}

TEST_F(OracleEquality, FirstTexturesMatchByteForByteOnEveryPath) {
    const OracleSequence& oracle = Oracle();
    for (SynthesisPath path : SupportedPaths()) {
        SCOPED_TRACE(SynthesisPathName(path));
        ASSERT_TRUE(texture_internal::SetSynthesisPath(path));
        const std::vector<int> mismatches = Mismatches(oracle);
        const auto first = std::find(mismatches.begin(), mismatches.end(), 1);
        if (first != mismatches.end()) {
            ADD_FAILURE() << std::count(mismatches.begin(), mismatches.end(), 1)
                          << " textures differ; the first is "
                          << DescribeMismatch(int(first - mismatches.begin()));
        }
    }
}

TEST_F(OracleEquality, ProcessWideGeneratorFollowsTheSequence) {
    // The oracle's own sequence of the first textures, drawn from seed 0.
    constexpr int kTextures = 12;
    SeedRandom(0);
    std::vector<std::vector<Pixel>> expected(kTextures, std::vector<Pixel>(kTexelCount));
    for (std::vector<Pixel>& texture : expected) {
        oracle::OracleGenerateTexture(texture.data());
    }
    for (SynthesisPath path : SupportedPaths()) {
        SCOPED_TRACE(SynthesisPathName(path));
        ASSERT_TRUE(texture_internal::SetSynthesisPath(path));
        SeedRandom(0);
        const Pixel* buffer = SynthesizeNextTexture();
        ASSERT_TRUE(std::equal(expected[0].begin(), expected[0].end(), buffer));
        for (int index = 1; index < kTextures; ++index) {
            const uint32_t state = GetRandomState();
            EXPECT_EQ(SynthesizeNextTexture(), buffer) << "the pixel buffer is made once";
            EXPECT_EQ(GetRandomState(), AdvanceRandomState(state, kDrawsPerTexture));
            ASSERT_TRUE(std::equal(expected[index].begin(), expected[index].end(), buffer))
                << "texture " << index;
        }
    }
}

// Point sets built to be full of ties: lattices, mirror images, duplicates,
// points on the edges, all points in one place. Every metric and switch
// combination, every path, against the oracle.
std::vector<std::vector<FeaturePoint>> TiedPointSets() {
    std::vector<std::vector<FeaturePoint>> sets(5);
    for (int i = 0; i < kFeaturePointCount; ++i) {
        sets[0].push_back({16 * (i % 8) + 8, 32 * (i / 8) + 16});  // lattice
        const int x = 10 + 7 * (i % 8), y = 5 + 9 * (i / 8);       // mirrored
        sets[1].push_back(i % 2 ? FeaturePoint{127 - x, y} : FeaturePoint{x, 127 - y});
        sets[2].push_back({(37 * (i / 2)) % 128, (53 * (i / 2)) % 128});  // in pairs
        const int edge = (i * 17) % 128;                                  // on the edges
        const FeaturePoint edges[4] = {{0, edge}, {127, edge}, {edge, 0}, {edge, 127}};
        sets[3].push_back(edges[i % 4]);
        sets[4].push_back({64, 64});  // one place
    }
    return sets;
}

TEST_F(OracleEquality, TiedPointSetsMatchOnEveryPath) {
    const TextureParameters colours_from = TextureParametersAt(7);
    std::vector<Pixel> expected(kTexelCount), actual(kTexelCount);
    const std::vector<SynthesisPath> paths = SupportedPaths();
    for (const std::vector<FeaturePoint>& points : TiedPointSets()) {
        for (int variant = 0; variant < 12; ++variant) {
            TextureParameters p = colours_from;
            std::copy(points.begin(), points.end(), p.points);
            p.metric = static_cast<Metric>(variant % 3);
            p.offset = (variant / 3) % 2 == 1;
            p.normalize = variant / 6 == 1;
            oracle::OracleSynthesize(p, expected.data());
            for (SynthesisPath path : paths) {
                ASSERT_TRUE(texture_internal::SetSynthesisPath(path));
                SynthesizeTexture(p, actual.data());
                const auto differs =
                    std::mismatch(expected.begin(), expected.end(), actual.begin());
                ASSERT_TRUE(differs.first == expected.end())
                    << SynthesisPathName(path) << ", point set starting (" << points[0].x << ", "
                    << points[0].y << "), variant " << variant << ": texel "
                    << (differs.first - expected.begin());
            }
        }
    }
}

}  // namespace
}  // namespace brindle
