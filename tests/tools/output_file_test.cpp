#include "tools/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/temp_dir.h"

namespace brindle::exporter {
namespace {

using testing_support::ListDirectory;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileText;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(AtomicOutputFile, AppearsOnlyWhenCommitted) {
    TempDir dir;
    const auto target = dir / "out.raw";
    {
        AtomicOutputFile file(target);
        file.Write("abc", 3);
        file.Write("def", 3);
        // Before the commit the target does not exist; only the temporary does.
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_EQ(ListDirectory(dir.path()).size(), 1u);
        file.Commit();
    }
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
    EXPECT_EQ(ReadFileBytes(target), Bytes("abcdef"));
}

TEST(AtomicOutputFile, ReplacesAnExistingTarget) {
    // Renaming onto an existing file differs between systems; the result must not.
    TempDir dir;
    const auto target = dir / "out.raw";
    WriteFileText(target, "old contents");
    AtomicOutputFile file(target);
    file.Write("new", 3);
    file.Commit();
    EXPECT_EQ(ReadFileBytes(target), Bytes("new"));
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
}

TEST(AtomicOutputFile, AbandonedWriteLeavesTheTargetAsItWas) {
    TempDir dir;
    const auto target = dir / "out.raw";
    WriteFileText(target, "old");
    {
        AtomicOutputFile file(target);
        file.Write("half of it", 10);
    }  // an error elsewhere ends the export here
    EXPECT_EQ(ReadFileBytes(target), Bytes("old"));
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
}

TEST(AtomicOutputFile, RefusesUnwritableTargetsAtOnce) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    for (const auto& target : {dir / "missing" / "out.raw", dir / "sub"}) {
        try {
            AtomicOutputFile file(target);
            ADD_FAILURE() << "opened " << target;
        } catch (const ExportError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(target.string()), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"sub"});
    EXPECT_TRUE(ListDirectory(dir / "sub").empty());
}

}  // namespace
}  // namespace brindle::exporter
