#include "tools/output_file.h"
#include "tools/interrupt_cleanup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace brindle::exporter {
namespace {

namespace fs = std::filesystem;
using testing_support::ListDirectory;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileText;

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(OutputFile, AppearsOnlyWhenCommitted) {
    TempDir dir;
    const auto target = dir / "out.raw";
    {
        OutputFile file(target);
        file.Write("abc", 3);
        file.Write("def", 3);
        // Before the commit the target does not exist; only the temporary does.
        EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(ListDirectory(dir.path()).size(), 1u);
        file.Commit();
    }
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
    EXPECT_EQ(ReadFileBytes(target), Bytes("abcdef"));
}

TEST(OutputFile, ReplacesAnExistingTarget) {
    // Renaming onto an existing file differs between systems; the result must not.
    TempDir dir;
    const auto target = dir / "out.raw";
    WriteFileText(target, "old contents");
    OutputFile file(target);
    file.Write("new", 3);
    file.Commit();
    EXPECT_EQ(ReadFileBytes(target), Bytes("new"));
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
}

TEST(OutputFile, AbandonedWriteLeavesTheTargetAsItWas) {
    TempDir dir;
    const auto target = dir / "out.raw";
    WriteFileText(target, "old");
    {
        OutputFile file(target);
        file.Write("half of it", 10);
    }  // an error elsewhere ends the export here
    EXPECT_EQ(ReadFileBytes(target), Bytes("old"));
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
}

TEST(OutputFile, TemporaryCanBeRemovedWhileOpen) {
    // An interrupt removes the temporary while it is being written, as below;
    // Windows deletes an open file only if it was opened to allow that.
    TempDir dir;
    {
        OutputFile file(dir / "out.raw");
        file.Write("abc", 3);
        const std::set<std::string> names = ListDirectory(dir.path());
        ASSERT_EQ(names.size(), 1u);
        const fs::path temporary = dir / *names.begin();
        EXPECT_EQ(std::remove(temporary.string().c_str()), 0) << std::strerror(errno);
    }
    EXPECT_TRUE(ListDirectory(dir.path()).empty());
}

TEST(OutputFile, RefusesUnwritableTargetsAtOnce) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    for (const auto& target : {dir / "missing" / "out.raw", dir / "sub"}) {
        try {
            OutputFile file(target);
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

#ifdef _WIN32
// A replaced file keeps the attributes its user gave it (and on Windows its
// security descriptor, which ReplaceFileW keeps and Wine does not model).
TEST(OutputFile, AReplacedFileKeepsItsAttributes) {
    TempDir dir;
    const auto target = dir / "out.raw";
    WriteFileText(target, "old");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    OutputFile file(target);
    file.Write("new", 3);
    file.Commit();
    EXPECT_EQ(ReadFileBytes(target), Bytes("new"));
    const DWORD attributes = GetFileAttributesW(target.c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << std::hex << attributes;
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"out.raw"});
}
#endif

#ifndef _WIN32

// An interrupt during an export removes the directories made for it that are
// still empty, innermost first, and leaves alone one that holds a file; the
// process still ends as the signal ends it. (On Windows the same cleanup is
// checked by tools_windows_interrupt_cleanup, a process of its own.)
TEST(OutputFileDeathTest, InterruptRemovesTheEmptyDirectoriesMadeForAnExport) {
    // Forked without running the test again, so that the child sees these paths.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    fs::create_directories(dir / "new" / "deeper" / "deepest");
    fs::create_directories(dir / "kept" / "empty");
    WriteFileText(dir / "kept" / "texture.png", "a finished file");
    const std::vector<fs::path> made{dir / "new" / "deeper" / "deepest", dir / "new" / "deeper",
                                     dir / "new", dir / "kept" / "empty", dir / "kept"};
    EXPECT_EXIT(
        {
            RemoveTemporariesOnInterrupt();
            const InterruptRemovesEmptyDirectories cleanup(made);
            std::raise(SIGINT);
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"kept"});
    EXPECT_EQ(ListDirectory(dir / "kept"), std::set<std::string>{"texture.png"});
}

TEST(OutputFileDeathTest, InterruptAfterTheExportLeavesItsDirectories) {
    GTEST_FLAG_SET(death_test_style, "fast");
    TempDir dir;
    fs::create_directories(dir / "new");
    EXPECT_EXIT(
        {
            RemoveTemporariesOnInterrupt();
            { const InterruptRemovesEmptyDirectories cleanup({dir / "new"}); }
            std::raise(SIGINT);
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_EQ(ListDirectory(dir.path()), std::set<std::string>{"new"});
}

// What a target is after the run: its kind, permission bits and, for what
// can be read back, contents.
struct TargetState {
    mode_t kind = 0;  // S_IFREG, S_IFIFO, ...
    mode_t mode = 0;  // permission bits
    std::string contents;
};

TargetState StateOf(const fs::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return {};
    TargetState state{status.st_mode & S_IFMT, status.st_mode & 07777, ""};
    if (S_ISREG(status.st_mode)) {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        state.contents.assign(bytes.begin(), bytes.end());
    }
    return state;
}

struct ExpectedState {
    mode_t kind, mode;
    const char* contents;
};

// A target of the table: made in `dir`, named by the returned path; the
// FIFO's reader collects into `read_back`.
struct TargetSetup {
    std::string description;
    std::function<fs::path(const TempDir& dir, std::string& skip)> make;
    bool refused;
    std::string error_part;         // for a refused target
    fs::path checked;               // relative to dir: whose state is checked
    ExpectedState expected;         // that state after the run
    std::set<std::string> listing;  // the directory afterwards
    bool unprivileged = false;      // written by a process without root's rights
    fs::path listed = "";           // relative to dir: whose listing that is
};

// The old contents of every existing target.
constexpr const char* kOld = "old contents";
constexpr const char* kNew = "new bytes";

fs::path MakeFile(const TempDir& dir, const std::string& name, mode_t mode) {
    WriteFileText(dir / name, kOld);
    chmod((dir / name).c_str(), mode);
    return dir / name;
}

// A device node of our own in the temporary directory: the system's
// /dev/null and /dev/full are not the tests' to write to.
fs::path MakeDevice(const TempDir& dir, const std::string& name, unsigned minor,
                    std::string& skip) {
    const fs::path path = dir / name;
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
        skip = "cannot make a device node here (" + std::string(std::strerror(errno)) +
               "); it needs root";
        return path;
    }
    const int probe = open(path.c_str(), O_WRONLY);
    if (probe < 0) {
        skip =
            "a device node made here cannot be opened (" + std::string(std::strerror(errno)) + ")";
        return path;
    }
    close(probe);
    return path;
}

// A Unix-domain socket bound in the temporary directory (left bound: the
// node is what the test is about).
fs::path MakeSocket(const TempDir& dir, std::string& skip) {
    const fs::path path = dir / "socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path) {
        skip = "the temporary directory's path is too long for a socket";
        return path;
    }
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        skip = "cannot bind a socket here (" + std::string(std::strerror(errno)) + ")";
    if (fd >= 0)
        close(fd);
    chmod(path.c_str(), 0640);
    return path;
}

// Writes kNew to `target` through an OutputFile; returns the error, if any.
std::string WriteNewBytes(const fs::path& target) {
    try {
        OutputFile file(target);
        file.Write(kNew, std::strlen(kNew));
        file.Commit();
    } catch (const ExportError& e) {
        return e.what();
    }
    return "";
}

// The same from a child process that, when root, becomes nobody: root
// writes through any permission bits, so a row about them needs a user.
std::string WriteNewBytesUnprivileged(const fs::path& target) {
    int channel[2];
    if (pipe(channel) != 0)
        return "cannot make a pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(1);
        const std::string error = WriteNewBytes(target);
        const bool sent =
            write(channel[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    std::string error;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        error.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "the unprivileged writer failed";
    return error;
}

class OutputTargetTest : public testing::TestWithParam<TargetSetup> {};

TEST_P(OutputTargetTest, KeepsKindModeAndContentsRight) {
    const TargetSetup& c = GetParam();
    TempDir dir;
    const mode_t old_umask = umask(022);
    std::string skip;
    const fs::path target = c.make(dir, skip);
    if (!skip.empty()) {
        umask(old_umask);
        GTEST_SKIP() << skip;
    }

    // A FIFO needs its reader before it can be opened for writing.
    std::string read_back;
    std::thread reader;
    if (c.expected.kind == S_IFIFO) {
        reader = std::thread([&] {
            const std::vector<uint8_t> bytes = ReadFileBytes(dir / c.checked);
            read_back.assign(bytes.begin(), bytes.end());
        });
    }
    const std::string error =
        c.unprivileged ? WriteNewBytesUnprivileged(target) : WriteNewBytes(target);
    if (reader.joinable()) {
        if (!error.empty()) {
            // Let the reader go: open the FIFO for writing once ourselves.
            close(open((dir / c.checked).c_str(), O_WRONLY));
        }
        reader.join();
    }
    umask(old_umask);

    if (c.refused) {
        EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    } else {
        EXPECT_EQ(error, "");
    }
    const TargetState state = StateOf(dir / c.checked);
    EXPECT_EQ(state.kind, c.expected.kind);
    EXPECT_EQ(state.mode, c.expected.mode) << std::oct << state.mode;
    EXPECT_EQ(state.contents, std::string(c.expected.contents));
    if (c.expected.kind == S_IFIFO) {
        EXPECT_EQ(read_back, kNew);
    }
    EXPECT_EQ(ListDirectory(dir / c.listed), c.listing);
    // Give back what a row took, so that the directory can be removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

const std::string kLongName = std::string(251, 'n') + ".raw";  // 255 bytes, the usual limit

INSTANTIATE_TEST_SUITE_P(
    Table, OutputTargetTest,
    testing::Values(
        TargetSetup{"new file",
                    [](const TempDir& dir, std::string&) { return dir / "new.raw"; },
                    false,
                    "",
                    "new.raw",
                    {S_IFREG, 0644, kNew},
                    {"new.raw"}},
        TargetSetup{"private file keeps 0600",
                    [](const TempDir& dir, std::string&) { return MakeFile(dir, "p", 0600); },
                    false,
                    "",
                    "p",
                    {S_IFREG, 0600, kNew},
                    {"p"}},
        // The umask (022 here) would take the group's write bit from a new file.
        TargetSetup{"group-writable file keeps 0664",
                    [](const TempDir& dir, std::string&) { return MakeFile(dir, "g", 0664); },
                    false,
                    "",
                    "g",
                    {S_IFREG, 0664, kNew},
                    {"g"}},
        TargetSetup{"read-only file is refused",
                    [](const TempDir& dir, std::string&) { return MakeFile(dir, "ro", 0444); },
                    true,
                    "it is read-only",
                    "ro",
                    {S_IFREG, 0444, kOld},
                    {"ro"}},
        TargetSetup{"symlink: its target is replaced, the link stays",
                    [](const TempDir& dir, std::string&) {
                        fs::create_directory(dir / "real");
                        MakeFile(dir, "real/file", 0640);
                        fs::create_symlink("real/file", dir / "link");
                        return dir / "link";
                    },
                    false,
                    "",
                    "real/file",
                    {S_IFREG, 0640, kNew},
                    {"link", "real"}},
        TargetSetup{"symlink to a symlink to a read-only file",
                    [](const TempDir& dir, std::string&) {
                        MakeFile(dir, "ro", 0444);
                        fs::create_symlink("ro", dir / "a");
                        fs::create_symlink(dir / "a", dir / "b");
                        return dir / "b";
                    },
                    true,
                    "read-only",
                    "ro",
                    {S_IFREG, 0444, kOld},
                    {"a", "b", "ro"}},
        TargetSetup{"dangling symlink makes its target",
                    [](const TempDir& dir, std::string&) {
                        fs::create_symlink("made.raw", dir / "link");
                        return dir / "link";
                    },
                    false,
                    "",
                    "made.raw",
                    {S_IFREG, 0644, kNew},
                    {"link", "made.raw"}},
        TargetSetup{"hard-linked file: both names see the new bytes",
                    [](const TempDir& dir, std::string&) {
                        MakeFile(dir, "one", 0604);
                        fs::create_hard_link(dir / "one", dir / "two");
                        return dir / "one";
                    },
                    false,
                    "",
                    "two",
                    {S_IFREG, 0604, kNew},
                    {"one", "two"}},
        TargetSetup{"FIFO with a reader is written in place",
                    [](const TempDir& dir, std::string&) {
                        mkfifo((dir / "fifo").c_str(), 0600);
                        chmod((dir / "fifo").c_str(), 0620);
                        return dir / "fifo";
                    },
                    false,
                    "",
                    "fifo",
                    {S_IFIFO, 0620, ""},
                    {"fifo"}},
        TargetSetup{
            "null device is written in place",
            [](const TempDir& dir, std::string& skip) { return MakeDevice(dir, "null", 3, skip); },
            false,
            "",
            "null",
            {S_IFCHR, 0644, ""},
            {"null"}},
        TargetSetup{
            "full device: the failure is reported, the node stays",
            [](const TempDir& dir, std::string& skip) { return MakeDevice(dir, "full", 7, skip); },
            true,
            "No space left on device",
            "full",
            {S_IFCHR, 0644, ""},
            {"full"}},
        // A socket cannot be opened as a file; it is not replaced by one either.
        TargetSetup{"socket is refused, the socket stays",
                    [](const TempDir& dir, std::string& skip) { return MakeSocket(dir, skip); },
                    true,
                    "No such device or address",
                    "socket",
                    {S_IFSOCK, 0640, ""},
                    {"socket"}},
        // The file may be written but its directory not: no temporary can be
        // made there, and the message says so rather than blame the file.
        TargetSetup{"writable file in a read-only directory is refused",
                    [](const TempDir& dir, std::string&) {
                        fs::create_directory(dir / "locked");
                        MakeFile(dir, "locked/file", 0666);
                        chmod((dir / "locked").c_str(), 0555);
                        return dir / "locked" / "file";
                    },
                    true,
                    "cannot create a temporary file beside",
                    "locked/file",
                    {S_IFREG, 0666, kOld},
                    {"locked"},
                    true},
        // Only the owner of a file in a sticky directory (as /tmp) may rename
        // onto it; another user whom the mode lets write it writes it in place.
        TargetSetup{"another user's writable file in a sticky directory is written in place",
                    [](const TempDir& dir, std::string& skip) {
                        if (geteuid() != 0)
                            skip = "another user's file needs root to make";
                        fs::create_directory(dir / "sticky");
                        chmod((dir / "sticky").c_str(), 01777);
                        return MakeFile(dir, "sticky/shared", 0666);
                    },
                    false,
                    "",
                    "sticky/shared",
                    {S_IFREG, 0666, kNew},
                    {"shared"},
                    true,
                    "sticky"},
        TargetSetup{"255-byte name",
                    [](const TempDir& dir, std::string&) { return dir / kLongName; },
                    false,
                    "",
                    kLongName,
                    {S_IFREG, 0644, kNew},
                    {kLongName}}),
    [](const testing::TestParamInfo<TargetSetup>& info) {
        std::string name;
        for (const char c : info.param.description)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A new file is made with 0666 before the umask, as the shell's > makes
// one: under 022 alone 0644 and 0666 would look the same.
TEST(OutputFile, ANewFileTakesTheUmaskFromReadAndWriteForAll) {
    for (const mode_t mask : {mode_t{0}, mode_t{002}, mode_t{022}, mode_t{077}}) {
        TempDir dir;
        const mode_t old_umask = umask(mask);
        const std::string error = WriteNewBytes(dir / "new.raw");
        umask(old_umask);
        EXPECT_EQ(error, "");
        EXPECT_EQ(StateOf(dir / "new.raw").mode, 0666 & ~mask) << "umask " << std::oct << mask;
    }
}

#endif

}  // namespace
}  // namespace brindle::exporter
