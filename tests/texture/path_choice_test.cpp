// What BRINDLE_SYNTHESIS asks for, as the first synthesis reads it: the
// path it names when that path runs here, else the fastest with a warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "texture/texture.h"
#include "texture/texture_internal.h"

namespace brindle::texture_internal {
namespace {

// The fastest path that runs here, found from the support of each.
SynthesisPath Fastest() {
    SynthesisPath fastest = SynthesisPath::kScalar;
    for (SynthesisPath path : {SynthesisPath::kSse, SynthesisPath::kAvx2, SynthesisPath::kNeon,
                               SynthesisPath::kWasmSimd}) {
        if (SynthesisPathSupported(path)) {
            fastest = path;
        }
    }
    return fastest;
}

TEST(SynthesisPathChoice, UnsetEmptyOrAutoTakeTheFastestSilently) {
    for (const char* setting : {static_cast<const char*>(nullptr), "", "auto", "AUTO"}) {
        const SynthesisPathChoice choice = ChooseSynthesisPath(setting);
        EXPECT_EQ(choice.path, Fastest()) << (setting ? setting : "(unset)");
        EXPECT_STREQ(choice.warning, "") << (setting ? setting : "(unset)");
    }
}

TEST(SynthesisPathChoice, EachNamedPathIsTakenWhereItRunsAndWarnedAboutElsewhere) {
    const struct {
        const char* setting;
        SynthesisPath path;
    } cases[] = {{"scalar", SynthesisPath::kScalar},   {"Scalar", SynthesisPath::kScalar},
                 {"sse", SynthesisPath::kSse},         {"avx2", SynthesisPath::kAvx2},
                 {"AVX2", SynthesisPath::kAvx2},       {"neon", SynthesisPath::kNeon},
                 {"SIMD128", SynthesisPath::kWasmSimd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        const SynthesisPathChoice choice = ChooseSynthesisPath(c.setting);
        if (SynthesisPathSupported(c.path)) {
            EXPECT_EQ(choice.path, c.path);
            EXPECT_STREQ(choice.warning, "");
        } else {
            EXPECT_EQ(choice.path, Fastest());
            const std::string warning = choice.warning;
            EXPECT_NE(warning.find("cannot run the " + std::string(SynthesisPathName(c.path))),
                      std::string::npos)
                << warning;
            EXPECT_NE(warning.find(std::string("on ") + SynthesisPathName(Fastest())),
                      std::string::npos)
                << warning;
        }
    }
    EXPECT_TRUE(SynthesisPathSupported(SynthesisPath::kScalar)) << "every build has it";
}

TEST(SynthesisPathChoice, UnknownNamesTakeTheFastestWithOneLineOfWarning) {
    const std::string long_name(500, 'x');
    for (const char* setting : {"fast", "avx", "avx22", "scalar ", long_name.c_str()}) {
        SCOPED_TRACE(std::string(setting).substr(0, 20));
        const SynthesisPathChoice choice = ChooseSynthesisPath(setting);
        EXPECT_EQ(choice.path, Fastest());
        const std::string warning = choice.warning;
        EXPECT_NE(warning.find("names no synthesis path"), std::string::npos) << warning;
        EXPECT_NE(warning.find(std::string(setting).substr(0, 20)), std::string::npos) << warning;
        EXPECT_EQ(warning.find('\n'), std::string::npos);
        EXPECT_LT(std::strlen(choice.warning), sizeof choice.warning);
    }
}

TEST(SynthesisPathChoice, ThePathInUseIsNamedAndFollowsAForcedPath) {
    ASSERT_TRUE(SetSynthesisPath(SynthesisPath::kScalar));
    EXPECT_STREQ(SynthesisPathInUse(), "scalar");
    const SynthesisPath fastest = Fastest();
    ASSERT_TRUE(SetSynthesisPath(fastest));
    EXPECT_STREQ(SynthesisPathInUse(), SynthesisPathName(fastest));
    SetSynthesisPath(SynthesisPath::kAuto);
    EXPECT_NE(ActiveSynthesisPath(), SynthesisPath::kAuto);
}

// The first synthesis reads the variable, so this runs in a process of its
// own: CTest runs it with BRINDLE_SYNTHESIS set to each path's name and to
// a name of none, and as a test of the suite with the variable unset. A
// path that runs here is taken; unset, unknown or not runnable, the fastest.
TEST(SynthesisPathEnvironment, TheFirstSynthesisTakesThePathTheVariableAsksFor) {
    const char* setting = std::getenv("BRINDLE_SYNTHESIS");
    std::vector<Pixel> pixels(kTexelCount);
    SynthesizeTexture(TextureParametersAt(0), pixels.data());
    SynthesisPath expected = Fastest();
    for (SynthesisPath path : {SynthesisPath::kScalar, SynthesisPath::kSse, SynthesisPath::kAvx2,
                               SynthesisPath::kNeon, SynthesisPath::kWasmSimd}) {
        if (setting != nullptr && std::strcmp(setting, SynthesisPathName(path)) == 0 &&
            SynthesisPathSupported(path)) {
            expected = path;
        }
    }
    EXPECT_EQ(ActiveSynthesisPath(), expected) << (setting ? setting : "(unset)");
    EXPECT_STREQ(SynthesisPathInUse(), SynthesisPathName(expected));
}

}  // namespace
}  // namespace brindle::texture_internal
