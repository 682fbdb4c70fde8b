// What BRINDLE_SYNTHESIS asks for, as the first synthesis reads it: the
// path it names when that path runs here, else the fastest with a warning.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "texture/synthesis_paths.h"
#include "texture/texture.h"

namespace brindle::texture_internal {
namespace {

// The fastest path that runs here, found from the support of each.
SynthesisPath Fastest() {
    SynthesisPath fastest = SynthesisPath::kScalar;
    for (const SynthesisPathEntry& entry : SynthesisPathTable()) {
        if (SynthesisPathSupported(entry.path)) {
            fastest = entry.path;
        }
    }
    return fastest;
}

std::string Upper(std::string name) {
    for (char& c : name) {
        c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

TEST(SynthesisPathChoice, UnsetEmptyOrAutoTakeTheFastestSilently) {
    for (const char* setting : {static_cast<const char*>(nullptr), "", "auto", "AUTO"}) {
        const SynthesisPathChoice choice = ChooseSynthesisPath(setting);
        EXPECT_EQ(choice.path, Fastest()) << (setting ? setting : "(unset)");
        EXPECT_STREQ(choice.warning, "") << (setting ? setting : "(unset)");
    }
}

TEST(SynthesisPathChoice, EachNamedPathIsTakenWhereItRunsAndWarnedAboutElsewhere) {
    for (const SynthesisPathEntry& entry : SynthesisPathTable()) {
        const std::string name = entry.name;
        const std::string capitalised = Upper(name.substr(0, 1)) + name.substr(1);
        for (const std::string& setting : {name, capitalised, Upper(name)}) {
            SCOPED_TRACE(setting);
            const SynthesisPathChoice choice = ChooseSynthesisPath(setting.c_str());
            if (SynthesisPathSupported(entry.path)) {
                EXPECT_EQ(choice.path, entry.path);
                EXPECT_STREQ(choice.warning, "");
            } else {
                EXPECT_EQ(choice.path, Fastest());
                const std::string warning = choice.warning;
                EXPECT_NE(warning.find("cannot run the " + name + " path"), std::string::npos)
                    << warning;
                EXPECT_NE(warning.find(std::string("on ") + SynthesisPathName(Fastest())),
                          std::string::npos)
                    << warning;
            }
        }
    }
    EXPECT_TRUE(SynthesisPathSupported(SynthesisPath::kScalar)) << "every build has it";
}

// Near misses of every name: one letter short or long, a trailing space.
// The warning lists the names there are.
TEST(SynthesisPathChoice, UnknownNamesTakeTheFastestWithOneLineOfWarning) {
    std::vector<std::string> settings{"fast", std::string(500, 'x')};
    for (const SynthesisPathEntry& entry : SynthesisPathTable()) {
        const std::string name = entry.name;
        settings.insert(settings.end(),
                        {name.substr(0, name.size() - 1), name + name.back(), name + " "});
    }
    for (const std::string& setting : settings) {
        SCOPED_TRACE(setting.substr(0, 20));
        const SynthesisPathChoice choice = ChooseSynthesisPath(setting.c_str());
        EXPECT_EQ(choice.path, Fastest());
        const std::string warning = choice.warning;
        const std::string opening = "names no synthesis path (";
        const size_t list_at = warning.find(opening);
        ASSERT_NE(list_at, std::string::npos) << warning;
        const size_t first = list_at + opening.size();
        const std::string list = warning.substr(first, warning.find(')', first) - first);
        const std::string last = " or auto";
        ASSERT_EQ(list.substr(list.size() - last.size()), last) << warning;
        // ", a, b, c," holds each listed name between a comma and a space
        // and a comma.
        const std::string items = ", " + list.substr(0, list.size() - last.size()) + ",";
        for (const SynthesisPathEntry& entry : SynthesisPathTable()) {
            EXPECT_NE(items.find(std::string(", ") + entry.name + ","), std::string::npos)
                << warning;
        }
        EXPECT_NE(warning.find(setting.substr(0, 20)), std::string::npos) << warning;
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
    for (const SynthesisPathEntry& entry : SynthesisPathTable()) {
        if (setting != nullptr && std::strcmp(setting, entry.name) == 0 &&
            SynthesisPathSupported(entry.path)) {
            expected = entry.path;
        }
    }
    EXPECT_EQ(ActiveSynthesisPath(), expected) << (setting ? setting : "(unset)");
    EXPECT_STREQ(SynthesisPathInUse(), SynthesisPathName(expected));
}

}  // namespace
}  // namespace brindle::texture_internal
