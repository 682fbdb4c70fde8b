// The exporter run in-process, its standard output and error caught in
// files, so that its behaviour is also checked on the Windows build (under
// Wine), where the program itself is not run by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tools/temp_dir.h"
#include "tools/exporter.h"

namespace brindle::exporter::testing_support {

struct RunOutcome {
    int status;
    std::string out, err;
};

inline std::string ReadAll(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
}

// The run's standard output and error are files of its own directory, not
// std::tmpfile's: msvcrt makes those in the drive's root under names that
// test processes running at once may share, and then returns null.
inline std::FILE* OpenStreamFile(const TempDir& dir, const std::string& name) {
    std::FILE* file = std::fopen((dir / name).string().c_str(), "w+b");
    EXPECT_NE(file, nullptr) << "cannot open " << (dir / name).string();
    return file;
}

inline RunOutcome RunInProcess(const std::vector<std::string>& args) {
    std::vector<std::string_view> views(args.begin(), args.end());
    TempDir streams;
    std::FILE* out = OpenStreamFile(streams, "out");
    std::FILE* err = OpenStreamFile(streams, "err");
    if (out == nullptr || err == nullptr) {
        for (std::FILE* file : {out, err})
            if (file != nullptr)
                std::fclose(file);
        return {-1, "", "the run's stream files could not be opened"};
    }
    const int status = RunExporter(views, out, err);
    return {status, ReadAll(out), ReadAll(err)};
}

}  // namespace brindle::exporter::testing_support
