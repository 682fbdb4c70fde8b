// A build without a deflate library refuses every PNG request at once.
#include <gtest/gtest.h>

#include "tests/tools/run_in_process.h"
#include "tests/tools/temp_dir.h"

namespace brindle::exporter {
namespace {

using testing_support::ListDirectory;
using testing_support::RunInProcess;
using testing_support::RunOutcome;
using testing_support::TempDir;

TEST(RunExporter, PngRequestsInARawOnlyBuildFailWithOneLineAndLeaveNothing) {
    TempDir dir;
    const RunOutcome cases[] = {
        RunInProcess({"-f", "png", "-o", (dir / "pngs").string()}),
        RunInProcess({"-f", "png", "-o", "-"}),
        RunInProcess({"--mosaic", "3", "-o", (dir / "m.png").string()}),
    };
    for (const RunOutcome& outcome : cases) {
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("raw"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.rfind("brindle-export: ", 0), 0u) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}
}  // namespace
}  // namespace brindle::exporter
