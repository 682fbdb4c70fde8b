// Runs the built brindle-export and checks what it writes, exits with and
// leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/png_decoder.h"
#include "tests/tools/temp_dir.h"
#include "texture/random.h"
#include "texture/texture.h"

namespace brindle {
namespace {

using exporter::testing_support::DecodedPng;
using exporter::testing_support::DecodePng;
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
    bool close_stdout = false;
    bool append_stdout = false;  // opened as >> opens it, not truncated
    rlim_t file_size_limit = RLIM_INFINITY;
    rlim_t address_space_limit = RLIM_INFINITY;
    int ignored_signal = 0;       // started with this signal ignored, as nohup does
    bool sigxfsz_ignored = true;  // with a file-size limit: writes past it fail with EFBIG
};

// A running exporter whose standard output and error go to capture files.
class ExporterProcess {
public:
    ExporterProcess(const std::vector<std::string>& args, const RunSetup& setup)
        : out_path_(setup.stdout_path.empty() ? (capture_ / "stdout").string() : setup.stdout_path),
          err_path_((capture_ / "stderr").string()),
          read_out_(setup.stdout_path.empty() && !setup.close_stdout) {
        std::vector<char*> argv{const_cast<char*>(BRINDLE_EXPORT_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(
                out_path_.c_str(),
                O_WRONLY | O_CREAT | O_NOCTTY | (setup.append_stdout ? O_APPEND : O_TRUNC), 0644);
            const int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(127);
            if (setup.close_stdout)
                close(1);
            if (setup.ignored_signal != 0)
                std::signal(setup.ignored_signal, SIG_IGN);
            if (setup.address_space_limit != RLIM_INFINITY) {
                const rlimit limit{setup.address_space_limit, setup.address_space_limit};
                setrlimit(RLIMIT_AS, &limit);
            }
            if (setup.file_size_limit != RLIM_INFINITY) {
                if (setup.sigxfsz_ignored)
                    std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{setup.file_size_limit, setup.file_size_limit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
    }

    void Signal(int signal_number) { kill(pid_, signal_number); }

    // Whether the process is still running (it has not exited or been killed).
    bool Running() {
        int wait_status = 0;
        const pid_t waited = waitpid(pid_, &wait_status, WNOHANG);
        if (waited == pid_) {
            exited_status_ = wait_status;
            return false;
        }
        return waited == 0;
    }

    RunResult Finish() {
        RunResult result;
        int wait_status = 0;
        if (exited_status_) {
            wait_status = *exited_status_;
        } else if (pid_ < 0 || waitpid(pid_, &wait_status, 0) != pid_) {
            return result;
        }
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
    std::optional<int> exited_status_;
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

// Decodes a PNG file with libpng; fails the test for anything but 8-bit RGB.
DecodedPng DecodeRgbPng(const std::vector<uint8_t>& file) {
    DecodedPng decoded = DecodePng(file);
    EXPECT_EQ(decoded.error, "");
    EXPECT_TRUE(decoded.rgb8) << "not 8-bit RGB";
    return decoded;
}

DecodedPng DecodeRgbPng(const std::filesystem::path& path) {
    return DecodeRgbPng(ReadFileBytes(path));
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

TEST(ExporterProcess, ASeedGivesTheSequenceOfTheRandomSourceSeededWithIt) {
    // Drawn one after another after SeedRandom(seed), as a program of the
    // library's own would; the exporter reaches them by skipping ahead.
    for (const uint32_t seed : {1u, 12345u, 4294967295u}) {
        SeedRandom(seed);
        std::vector<std::vector<Pixel>> textures;
        for (int i = 0; i < 5; ++i) {
            textures.emplace_back(kTexelCount);
            SynthesizeTexture(DrawTextureParameters(), textures.back().data());
        }
        textures.erase(textures.begin(), textures.begin() + 2);
        const std::vector<uint8_t> expected = RawBytes(textures);
        for (const char* jobs : {"1", "3"}) {
            const RunResult result = RunExporter(
                {"--seed", std::to_string(seed), "--first", "2", "-n", "3", "-j", jobs});
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_TRUE(result.out == expected) << "seed " << seed << ", " << jobs << " jobs";
        }
    }
    // Seed 0 is the program's sequence, the one without --seed.
    EXPECT_TRUE(RunExporter({"--seed", "0", "--first", "9"}).out == RawTextures(9, 1));
}

// Runs ImageMagick's convert on `arguments`; its exit status.
int RunConvert(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(BRINDLE_IMAGEMAGICK_CONVERT)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Red, green, blue per texel, as ImageMagick writes raw RGB.
std::vector<uint8_t> RgbBytes(uint64_t first, uint64_t count) {
    std::vector<uint8_t> rgb;
    for (uint64_t i = 0; i < count; ++i) {
        for (const Pixel p : Texture(first + i)) {
            rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                   static_cast<uint8_t>(p)});
        }
    }
    return rgb;
}

TEST(ExporterProcess, PpmStreamIsReadByImageMagickAsTheTextures) {
    TempDir dir;
    const auto stream = dir / "stream.ppm";
    RunSetup setup;
    setup.stdout_path = stream.string();
    const RunResult piped =
        RunExporter({"-f", "ppm", "--first", "30", "-n", "4", "-j", "3"}, setup);
    ASSERT_EQ(piped.status, 0) << piped.err;
    const auto decoded = dir / "decoded.rgb";
    ASSERT_EQ(RunConvert({"ppm:" + stream.string(), "-depth", "8", "rgb:" + decoded.string()}), 0);
    EXPECT_TRUE(ReadFileBytes(decoded) == RgbBytes(30, 4));
    // Each image is a P6 of 128 x 128 at maxval 255, the header as netpbm writes it.
    const std::vector<uint8_t> bytes = ReadFileBytes(stream);
    const std::string header = "P6\n128 128\n255\n";
    ASSERT_EQ(bytes.size(), 4 * (header.size() + 3 * 128 * 128));
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);

    // The same stream to a file.
    const auto file = dir / "file.ppm";
    const RunResult written =
        RunExporter({"-f", "ppm", "--first", "30", "-n", "4", "-o", file.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(ReadFileBytes(file) == bytes);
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

TEST(ExporterProcess, MosaicGoesToStandardOutput) {
    const RunResult result = RunExporter({"--mosaic", "7", "-o", "-", "-j", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const DecodedPng png = DecodeRgbPng(result.out);
    EXPECT_EQ(png.width, 640u);
    EXPECT_TRUE(png.pixels == WindowByHand(7));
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
        {"-h", "extra"},
        {"--seed", "4294967296"},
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
        {"--mosaic", "5", "--output", d + "/m.jpg"},
        {"-f", "png", "-n", "2", "-o", "-"},
        {"-f", "png", "-o", d + "/pngs", "--name", "x.png"},
        {"-f", "png", "-o", d + "/pngs", "--name", "../%d.png"},
        // A name too long for the file system fails at the first file: the
        // directories made for the export go again, one that was there stays.
        {"-f", "png", "-n", "2", "-o", d + "/new/deeper/", "--name",
         std::string(300, 'x') + "%d.png"},
        {"-f", "png", "-n", "2", "-o", d + "/sub", "--name", std::string(300, 'x') + "%d.png"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(args.back());
        ExpectOneErrorLine(RunExporter(args));
        EXPECT_EQ(ListDirectory(dir.path()), (std::set<std::string>{"regular", "sub"}));
        EXPECT_TRUE(ListDirectory(dir / "sub").empty());
    }
}

TEST(ExporterProcess, FailedWriteKeepsThePreviousFile) {
    // The file system refuses the second texture: the export fails as a
    // whole, whether SIGXFSZ would end the process (as under a shell's
    // ulimit -f) or was ignored when it started.
    for (const bool sigxfsz_ignored : {false, true}) {
        SCOPED_TRACE(sigxfsz_ignored ? "SIGXFSZ ignored" : "SIGXFSZ by default");
        TempDir dir;
        const auto target = dir / "out.raw";
        WriteFileText(target, "previous");
        RunSetup setup;
        setup.file_size_limit = kTextureBytes + 1000;
        setup.sigxfsz_ignored = sigxfsz_ignored;
        const RunResult result =
            RunExporter({"--count", "3", "--jobs", "2", "--output", target.string()}, setup);
        EXPECT_EQ(result.signal, 0);
        ExpectOneErrorLine(result);
        EXPECT_EQ(result.err,
                  "brindle-export: cannot write '" + target.string() + "': File too large\n");
        EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
        const std::vector<uint8_t> kept = ReadFileBytes(target);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");
    }
}

// The system's full device, made anew in the test's own directory: writes
// to it fail with ENOSPC. Empty, with a reason in `skip`, if it cannot be made.
std::string MakeFullDevice(const TempDir& dir, std::string& skip) {
    const std::string path = (dir / "full").string();
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        skip =
            "cannot make a device node (" + std::string(std::strerror(errno)) + "); it needs root";
        return {};
    }
    const int probe = open(path.c_str(), O_WRONLY);
    if (probe < 0) {
        skip = "a device node made here cannot be opened: " + std::string(std::strerror(errno));
        return {};
    }
    close(probe);
    return path;
}

TEST(ExporterProcess, FailedWriteToStandardOutputIsAnError) {
    // Exports and --help and --version alike: the reason goes to stderr.
    TempDir dir;
    std::string skip;
    const std::string full = MakeFullDevice(dir, skip);
    struct Case {
        std::vector<std::string> args;
        bool closed;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--help"}, true, "cannot write to standard output: Bad file descriptor"},
        {{"-V"}, true, "cannot write to standard output: Bad file descriptor"},
        {{"-n", "2"}, true, "cannot write to standard output: Bad file descriptor"},
        {{"--help"}, false, "cannot write to standard output: No space left on device"},
        {{"--version"}, false, "cannot write to standard output: No space left on device"},
        {{"-n", "2"}, false, "cannot write to standard output: No space left on device"},
        {{"-f", "png", "-o", "-"},
         false,
         "cannot write to standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.closed ? ", closed" : ", full"));
        if (!c.closed && full.empty())
            continue;
        RunSetup setup;
        setup.close_stdout = c.closed;
        setup.stdout_path = c.closed ? "" : full;
        const RunResult result = RunExporter(c.args, setup);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "brindle-export: " + c.error + "\n");
    }
    if (full.empty())
        GTEST_SKIP() << "closed output checked; full output not: " << skip;
}

TEST(ExporterProcess, VersionNamesTheBuildAndTheSynthesisPath) {
    const RunResult result = RunExporter({"--version"});
    EXPECT_EQ(result.status, 0);
    const std::string out(result.out.begin(), result.out.end());
    const std::string expected = std::string("brindle-export ") + BRINDLE_VERSION +
                                 " (native build, synthesis path " + SynthesisPathInUse() +
                                 ", PNG deflate by libdeflate ";
    EXPECT_EQ(out.substr(0, expected.size()), expected) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

TEST(ExporterProcess, OnePngGoesToStandardOutput) {
    const RunResult result = RunExporter({"-f", "png", "--first", "77", "-o", "-"});
    ASSERT_EQ(result.status, 0) << result.err;
    const DecodedPng png = DecodeRgbPng(result.out);
    EXPECT_EQ(png.width, 128u);
    EXPECT_TRUE(png.pixels == Texture(77));
}

TEST(ExporterProcess, DevStdoutIsWrittenInPlace) {
    // Standard output is a file here: /dev/stdout and /dev/fd/1 lead to it
    // through /proc, and the file itself takes the bytes.
    for (const char* path : {"/dev/stdout", "/dev/fd/1"}) {
        const RunResult result = RunExporter({"-n", "2", "--first", "9", "-o", path});
        EXPECT_EQ(result.status, 0) << path << ": " << result.err;
        EXPECT_TRUE(result.out == RawTextures(9, 2)) << path;
    }
    // Opened for appending (>>): what the file held stays, the bytes follow.
    TempDir dir;
    const auto log = dir / "log";
    WriteFileText(log, "kept");
    RunSetup setup;
    setup.stdout_path = log.string();
    setup.append_stdout = true;
    const RunResult result = RunExporter({"--first", "3", "-o", "/dev/stdout"}, setup);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<uint8_t> expected = {'k', 'e', 'p', 't'};
    const std::vector<uint8_t> texture = RawTextures(3, 1);
    expected.insert(expected.end(), texture.begin(), texture.end());
    EXPECT_TRUE(ReadFileBytes(log) == expected);
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"log"});
}

TEST(ExporterProcess, RefusesToWriteBytesToATerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    const std::string terminal = ptsname(master);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string on_stdout = "standard output is a terminal; use --output or a pipe";
    const Case cases[] = {
        {{}, on_stdout},
        {{"-f", "png", "-o", "-"}, on_stdout},
        {{"-f", "ppm"}, on_stdout},
        {{"--mosaic", "3", "-o", "-"}, on_stdout},
        {{"-o", terminal},
         "cannot write '" + terminal + "': it is a terminal; use a file or a pipe"},
    };
    for (const Case& c : cases) {
        RunSetup setup;
        setup.stdout_path = terminal;
        const RunResult result = RunExporter(c.args, setup);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "brindle-export: " + c.error + "\n");
    }
    // Nothing reached the terminal.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char byte;
    EXPECT_LE(read(master, &byte, 1), 0);
    close(master);
}

TEST(ExporterProcess, CountsNearTwoToTheSixtyFourExportUntilTheDiskRefuses) {
    // Such exports cannot finish; they must write textures until the file
    // system says no, and fail with that, never end at once with status 0.
    const uint64_t top = 18446744073709551615u;
    TempDir dir;
    for (const uint64_t count : {top, top - 1, top / 2 + 1}) {
        for (const char* jobs : {"2", "4"}) {
            SCOPED_TRACE(std::to_string(count) + " textures, " + jobs + " jobs");
            RunSetup setup;
            setup.file_size_limit = 3 * kTextureBytes;
            const auto target = dir / "out.raw";
            const RunResult result = RunExporter(
                {"-n", std::to_string(count), "-j", jobs, "-o", target.string()}, setup);
            ExpectOneErrorLine(result);
            EXPECT_NE(result.err.find("File too large"), std::string::npos) << result.err;
            EXPECT_TRUE(ListDirectory(dir.path()).empty());
        }
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRINDLE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRINDLE_SANITIZED 1
#endif
#endif

TEST(ExporterProcess, ThreadsThatCannotStartAreNamed) {
#ifdef BRINDLE_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#else
    // 256 thread stacks do not fit in 256 MiB of address space.
    TempDir dir;
    RunSetup setup;
    setup.address_space_limit = rlim_t{256} << 20;
    const RunResult result =
        RunExporter({"-n", "10000", "-j", "256", "-o", (dir / "out.raw").string()}, setup);
    ExpectOneErrorLine(result);
    EXPECT_EQ(result.err,
              "brindle-export: cannot start 256 worker threads: Resource temporarily "
              "unavailable (try a smaller --jobs)\n");
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
#endif
}

// Waits (up to 20 s) until a temporary appears in `watched`, which the
// export may still have to create.
bool WaitForTemporary(const std::filesystem::path& watched) {
    for (int tries = 0; tries < 20000; ++tries) {
        std::error_code ignored;
        if (std::filesystem::is_directory(watched, ignored)) {
            for (const std::string& name : ListDirectory(watched)) {
                if (name.ends_with(".part"))
                    return true;  // a png temporary lasts only moments: keep what was seen
            }
        }
        usleep(1000);
    }
    return false;
}

TEST(ExporterProcess, InterruptRemovesThePartialFile) {
    struct Case {
        int signal_number;
        std::vector<std::string> extra;
    };
    const Case cases[] = {{SIGINT, {}}, {SIGTERM, {"--format", "png"}}, {SIGHUP, {}}};
    for (const Case& c : cases) {
        TempDir dir;
        const auto target = c.extra.empty() ? dir / "out.raw" : dir / "pngs";
        std::vector<std::string> args{"--count", "1000000",  "--jobs",
                                      "2",       "--output", target.string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ExporterProcess process(args, {});
        // Wait until the export is under way: a temporary exists.
        const auto watched = c.extra.empty() ? dir.path() : target;
        const bool started = WaitForTemporary(watched);
        ASSERT_TRUE(started) << "the export never started writing";
        process.Signal(c.signal_number);
        const RunResult result = process.Finish();
        EXPECT_EQ(result.signal, c.signal_number);
        // The directory made for the PNGs goes if the interrupt came before
        // its first file; otherwise it holds finished files only.
        if (std::filesystem::is_directory(watched)) {
            const std::set<std::string> names = ListDirectory(watched);
            for (const std::string& name : names) {
                EXPECT_FALSE(name.ends_with(".part")) << name << " left behind";
            }
            EXPECT_TRUE(watched == dir.path() || !names.empty())
                << "an empty directory left behind";
        } else {
            EXPECT_NE(watched, dir.path());
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "out.raw"));
    }
}

TEST(ExporterProcess, SignalsIgnoredAtStartStayIgnored) {
    // Started with SIGHUP ignored (nohup, a background job): a hangup does
    // not end the export; SIGTERM still does, and removes the temporary.
    TempDir dir;
    RunSetup setup;
    setup.ignored_signal = SIGHUP;
    ExporterProcess process({"-n", "1000000", "-j", "2", "-o", (dir / "out.raw").string()}, setup);
    ASSERT_TRUE(WaitForTemporary(dir.path())) << "the export never started writing";
    process.Signal(SIGHUP);
    usleep(300 * 1000);
    EXPECT_TRUE(process.Running()) << "SIGHUP ended the export";
    process.Signal(SIGTERM);
    const RunResult result = process.Finish();
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

}  // namespace
}  // namespace brindle
