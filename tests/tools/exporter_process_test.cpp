// Runs the built brindle-export and checks what it writes, exits with and
// leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/tools/temp_dir.h"
#include "texture/random.h"
#include "texture/texture.h"

namespace brindle {
namespace {

using exporter::testing_support::ListDirectory;
using exporter::testing_support::ReadFileBytes;
using exporter::testing_support::TempDir;
using exporter::testing_support::WriteFileText;

struct RunResult {
    int status = -1;  // exit status, or -1 if the process did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    std::vector<uint8_t> out;
    std::string err;
};

struct RunSetup {
    std::string stdout_path;  // empty: a capture file
    rlim_t file_size_limit = RLIM_INFINITY;
};

// A running exporter whose standard output and error go to capture files.
class ExporterProcess {
public:
    ExporterProcess(const std::vector<std::string>& args, const RunSetup& setup)
        : out_path_(setup.stdout_path.empty() ? (capture_ / "stdout").string() : setup.stdout_path),
          err_path_((capture_ / "stderr").string()),
          read_out_(setup.stdout_path.empty()) {
        std::vector<char*> argv{const_cast<char*>(BRINDLE_EXPORT_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(127);
            if (setup.file_size_limit != RLIM_INFINITY) {
                // Writes beyond the limit then fail with EFBIG instead of a signal.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{setup.file_size_limit, setup.file_size_limit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    void Signal(int signal_number) { kill(pid_, signal_number); }

    RunResult Finish() {
        RunResult result;
        int wait_status = 0;
        if (pid_ < 0 || waitpid(pid_, &wait_status, 0) != pid_)
            return result;
        if (WIFEXITED(wait_status))
            result.status = WEXITSTATUS(wait_status);
        if (WIFSIGNALED(wait_status))
            result.signal = WTERMSIG(wait_status);
        if (read_out_)
            result.out = ReadFileBytes(out_path_);
        const std::vector<uint8_t> err = ReadFileBytes(err_path_);
        result.err.assign(err.begin(), err.end());
        return result;
    }

private:
    TempDir capture_;
    std::string out_path_, err_path_;
    bool read_out_;
    pid_t pid_ = -1;
};

RunResult RunExporter(const std::vector<std::string>& args, const RunSetup& setup = {}) {
    return ExporterProcess(args, setup).Finish();
}

std::vector<Pixel> Texture(uint64_t index) {
    std::vector<Pixel> texture(kTexelCount);
    SynthesizeTexture(TextureParametersAt(index), texture.data());
    return texture;
}

// The raw format of a run of textures: per Pixel blue, green, red, 0.
std::vector<uint8_t> RawBytes(const std::vector<std::vector<Pixel>>& textures) {
    std::vector<uint8_t> bytes;
    for (const std::vector<Pixel>& texture : textures) {
        for (Pixel p : texture) {
            bytes.insert(bytes.end(),
                         {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                          static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 24)});
        }
    }
    return bytes;
}

std::vector<uint8_t> RawTextures(uint64_t first, uint64_t count) {
    std::vector<std::vector<Pixel>> textures;
    for (uint64_t i = 0; i < count; ++i)
        textures.push_back(Texture(first + i));
    return RawBytes(textures);
}

struct DecodedPng {
    uint32_t width = 0, height = 0;
    std::vector<Pixel> pixels;  // 0x00RRGGBB
};

// Decodes an 8-bit RGB PNG file; fails the test for any other kind of file.
DecodedPng DecodeRgbPng(const std::filesystem::path& path) {
    DecodedPng decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return decoded;
    }
    EXPECT_EQ(image.format, PNG_FORMAT_RGB) << path << " is not 8-bit RGB";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return decoded;
    }
    decoded.width = image.width;
    decoded.height = image.height;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        decoded.pixels.push_back(Pixel{rgb[i]} << 16 | Pixel{rgb[i + 1]} << 8 | rgb[i + 2]);
    }
    return decoded;
}

void ExpectOneErrorLine(const RunResult& result) {
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.err.starts_with("brindle-export: ")) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_TRUE(result.out.empty());
}

TEST(ExporterProcess, RawOutputIsTheSynthesisedBytes) {
    struct Case {
        std::vector<std::string> args;
        uint64_t first, count;
    };
    const Case cases[] = {
        {{}, 0, 1},
        {{"--first", "5", "--count", "3"}, 5, 3},
        {{"--first", "1000000", "--count", "1", "--output", "-"}, 1000000, 1},
        {{"--first", "18446744073709551615"}, 18446744073709551615u, 1},
        {{"--count", "0"}, 0, 0},
    };
    for (const Case& c : cases) {
        const RunResult result = RunExporter(c.args);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(result.out == RawTextures(c.first, c.count)) << "first " << c.first;
    }
}

TEST(ExporterProcess, IndexZeroIsTheFirstTextureAfterSeedingWithZero) {
    // Drawn one after another from the seed, not through the skip-ahead.
    SeedRandom(0);
    std::vector<std::vector<Pixel>> textures;
    for (int i = 0; i < 4; ++i) {
        textures.emplace_back(kTexelCount);
        SynthesizeTexture(DrawTextureParameters(), textures.back().data());
    }
    textures.erase(textures.begin(), textures.begin() + 2);
    const RunResult result = RunExporter({"--first", "2", "--count", "2"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out == RawBytes(textures));
}

TEST(ExporterProcess, RawFileHoldsTheSameBytesAsStandardOutput) {
    TempDir dir;
    const RunResult result =
        RunExporter({"--first", "20", "--count", "2", "--output", (dir / "t.raw").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.empty());
    EXPECT_TRUE(ReadFileBytes(dir / "t.raw") == RawTextures(20, 2));
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"t.raw"});
}

TEST(ExporterProcess, PngFilesDecodeToTheTextures) {
    TempDir dir;
    const auto out = dir / "new" / "pngs";  // created, parents too
    const RunResult result = RunExporter(
        {"--first", "999999", "--count", "2", "--format", "png", "--output", out.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ListDirectory(out),
              (std::set<std::string>{"brindle-1000000.png", "brindle-999999.png"}));
    for (uint64_t index : {999999u, 1000000u}) {
        const DecodedPng png = DecodeRgbPng(out / ("brindle-" + std::to_string(index) + ".png"));
        EXPECT_EQ(png.width, 128u);
        EXPECT_EQ(png.height, 128u);
        EXPECT_TRUE(png.pixels == Texture(index)) << index;
    }
}

TEST(ExporterProcess, PngIntoAnExistingDirectoryPadsNames) {
    TempDir dir;
    WriteFileText(dir / "keep.txt", "mine");
    const RunResult result = RunExporter({"--format", "png", "--output", dir.path().string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ListDirectory(dir.path()), (std::set<std::string>{"brindle-000000.png", "keep.txt"}));
    EXPECT_TRUE(DecodeRgbPng(dir / "brindle-000000.png").pixels == Texture(0));
}

TEST(ExporterProcess, OutputDoesNotDependOnTheNumberOfJobs) {
    const std::vector<std::string> args{"--first", "300", "--count", "40"};
    auto with_jobs = [&](const char* jobs) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--jobs", jobs});
        return RunExporter(all);
    };
    const RunResult one = with_jobs("1");
    const RunResult four = with_jobs("4");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(four.status, 0) << four.err;
    EXPECT_EQ(one.out.size(), 40 * kTextureBytes);
    EXPECT_TRUE(one.out == four.out);
    EXPECT_TRUE(four.out == RawTextures(300, 40));
}

// The window after `passes` passes drawn by hand: pass p puts texture p at
// column p mod 5, row (p / 5) mod 5 (exact for these small counts).
std::vector<Pixel> WindowByHand(uint64_t passes) {
    std::vector<Pixel> window(640 * 640, 0x00FFFFFF);
    for (uint64_t p = 0; p < passes; ++p) {
        const std::vector<Pixel> texture = Texture(p);
        const size_t left = p % 5 * 128, top = p / 5 % 5 * 128;
        for (size_t y = 0; y < 128; ++y) {
            std::copy_n(&texture[y * 128], 128, &window[(top + y) * 640 + left]);
        }
    }
    return window;
}

TEST(ExporterProcess, MosaicIsTheWindowAfterThatManyPasses) {
    TempDir dir;
    for (uint64_t passes : {0u, 7u, 27u}) {
        const auto path = dir / ("mosaic-" + std::to_string(passes) + ".png");
        const RunResult result =
            RunExporter({"--mosaic", std::to_string(passes), "--output", path.string()});
        ASSERT_EQ(result.status, 0) << result.err;
        const DecodedPng png = DecodeRgbPng(path);
        EXPECT_EQ(png.width, 640u);
        EXPECT_EQ(png.height, 640u);
        EXPECT_TRUE(png.pixels == WindowByHand(passes)) << passes << " passes";
    }
}

TEST(ExporterProcess, HelpGoesToStandardOutput) {
    const RunResult result = RunExporter({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(std::string(result.out.begin(), result.out.end()).rfind("Usage: brindle-export", 0),
              0u);
}

TEST(ExporterProcess, BadRequestsFailWithOneLineAndLeaveNothing) {
    TempDir dir;
    WriteFileText(dir / "regular", "x");
    std::filesystem::create_directory(dir / "sub");
    const std::string d = dir.path().string();
    const std::vector<std::vector<std::string>> cases = {
        {"--frist", "1"},
        {"--count", "-1"},
        {"--count"},
        {"--first", "18446744073709551616"},
        {"--format", "bmp"},
        {"--format", "png"},
        {"--jobs", "0"},
        {"--output", d + "/missing/out.raw"},
        {"--output", d + "/sub"},
        {"--format", "png", "--output", d + "/regular"},
        {"--format", "png", "--output", d + "/regular/below"},
        {"--mosaic", "5", "--output", d + "/missing/m.png"},
        {"--mosaic", "5", "--output", d + "/sub"},
        {"--output", d + "/missing\nline/out.raw"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.back());
        ExpectOneErrorLine(RunExporter(args));
        EXPECT_EQ(ListDirectory(dir.path()), (std::set<std::string>{"regular", "sub"}));
        EXPECT_TRUE(ListDirectory(dir / "sub").empty());
    }
}

TEST(ExporterProcess, FailedWriteKeepsThePreviousFile) {
    // The file system refuses the second texture: the export fails as a whole.
    TempDir dir;
    const auto target = dir / "out.raw";
    WriteFileText(target, "previous");
    RunSetup setup;
    setup.file_size_limit = kTextureBytes + 1000;
    const RunResult result =
        RunExporter({"--count", "3", "--jobs", "2", "--output", target.string()}, setup);
    ExpectOneErrorLine(result);
    EXPECT_NE(result.err.find(target.string()), std::string::npos) << result.err;
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
    const std::vector<uint8_t> kept = ReadFileBytes(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
}

TEST(ExporterProcess, FailedWriteToStandardOutputIsAnError) {
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    RunSetup setup;
    setup.stdout_path = "/dev/full";
    ExpectOneErrorLine(RunExporter({"--count", "2"}, setup));
}

TEST(ExporterProcess, InterruptRemovesThePartialFile) {
    struct Case {
        int signal_number;
        std::vector<std::string> extra;
    };
    const Case cases[] = {{SIGINT, {}}, {SIGTERM, {"--format", "png"}}};
    for (const Case& c : cases) {
        TempDir dir;
        const auto target = c.extra.empty() ? dir / "out.raw" : dir / "pngs";
        std::vector<std::string> args{"--count", "1000000",  "--jobs",
                                      "2",       "--output", target.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ExporterProcess process(args, {});
        // Wait until the export is under way: a temporary exists.
        const auto watched = c.extra.empty() ? dir.path() : target;
        auto writing = [&] {
            std::error_code ignored;
            if (!std::filesystem::is_directory(watched, ignored))
                return false;
            for (const std::string& name : ListDirectory(watched)) {
                if (name.ends_with(".part"))
                    return true;
            }
            return false;
        };
        bool started = false;
        for (int tries = 0; tries < 20000 && !started; ++tries) {
            started = writing();  // a png temporary lasts only moments: keep what was seen
            if (!started)
                usleep(1000);
        }
        ASSERT_TRUE(started) << "the export never started writing";
        process.Signal(c.signal_number);
        const RunResult result = process.Finish();
        EXPECT_EQ(result.signal, c.signal_number);
        for (const std::string& name : ListDirectory(watched)) {
            EXPECT_FALSE(name.ends_with(".part")) << name << " left behind";
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "out.raw"));
    }
}

}  // namespace
}  // namespace brindle
