#include "tools/output_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "tools/quoted.h"
#include "tools/terminal.h"

#ifdef _WIN32
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define BRINDLE_UNLINK _unlink
#define BRINDLE_RMDIR _rmdir
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define BRINDLE_UNLINK unlink
#define BRINDLE_RMDIR rmdir
#endif

namespace brindle::exporter {
namespace {

namespace fs = std::filesystem;

// The temporaries being written, so that an interrupt removes them too. The
// exporter writes one file at a time; a few slots leave room to spare.
std::atomic<const char*> g_temporaries[8];

int TrackTemporary(const char* name) {
    for (int slot = 0; slot < static_cast<int>(std::size(g_temporaries)); ++slot) {
        const char* expected = nullptr;
        if (g_temporaries[slot].compare_exchange_strong(expected, name))
            return slot;
    }
    return -1;
}

void UntrackTemporary(int slot) {
    if (slot >= 0)
        g_temporaries[slot].store(nullptr);
}

// The directories an interrupt removes when empty: names one after another,
// each ending in a NUL, the list in an empty name. Fixed room, written only
// while disarmed, so that the handler reads it without allocating.
char g_directory_names[4096];
std::atomic<bool> g_directories_armed{false};

// What an export leaves if it ends here: the temporaries being written, and
// the directories made for it while they are empty.
void RemoveLeftovers() {
    for (std::atomic<const char*>& slot : g_temporaries) {
        if (const char* name = slot.load())
            BRINDLE_UNLINK(name);
    }
    if (g_directories_armed.load()) {
        for (const char* name = g_directory_names; *name != '\0'; name += std::strlen(name) + 1)
            BRINDLE_RMDIR(name);  // fails, harmlessly, on a directory that holds anything
    }
}

extern "C" void RemoveTemporariesAndRaise(int signal_number) {
    RemoveLeftovers();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

#ifdef _WIN32
// Closing the console window, logging off and shutting down end a console
// process without a signal: the system calls this on a thread of its own,
// and ends the process once it returns FALSE. Ctrl-C and Ctrl-Break go on
// to the C library's handler, which raises SIGINT and SIGBREAK.
BOOL WINAPI RemoveLeftoversAtConsoleEnd(DWORD event) {
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        RemoveLeftovers();
    return FALSE;
}
#endif

// A hidden name beside `target` that no other writer picks. It is short and
// independent of the target's name, so that a target whose name has the
// longest length the file system allows still gets a temporary.
fs::path TemporaryBeside(const fs::path& target) {
    static thread_local std::mt19937_64 tags{std::random_device{}()};
    char name[40];
    std::snprintf(name, sizeof name, ".brindle-%016llx.part",
                  static_cast<unsigned long long>(tags()));
    return target.parent_path() / name;
}

[[noreturn]] void ThrowFailure(const char* what, const fs::path& path, int error) {
    throw ExportError(DescribeFailure(what, path, error));
}

// The bytes are not for reading on a screen.
[[noreturn]] void ThrowTerminal(const fs::path& path) {
    throw ExportError("cannot write " + Quoted(path.string()) +
                      ": it is a terminal; use a file or a pipe");
}

// A temporary that cannot be made: for a new file that is the target's own
// failure; for an existing one it is the directory's (one without write
// permission, say), and the message must not suggest the file is at fault.
[[noreturn]] void ThrowCreateFailure(const fs::path& target, const fs::path& final_target,
                                     int error) {
    std::error_code ignored;
    const bool replacing = fs::exists(final_target, ignored);
    ThrowFailure(replacing ? "cannot create a temporary file beside" : "cannot create", target,
                 error);
}

#ifdef _WIN32

// The errno value of a Windows error, so that messages read as on other
// systems; EIO where there is none.
int ErrnoOf(DWORD error) {
    const std::error_condition condition =
        std::error_code(static_cast<int>(error), std::system_category()).default_error_condition();
    return condition.category() == std::generic_category() ? condition.value() : EIO;
}

// The file that an existing `target` is once symbolic links are resolved,
// as the system itself names it (a \\?\ path), so that a link is kept and
// the file it leads to is the one replaced. `target` itself when the system
// cannot say (a volume without a drive letter, say).
fs::path FinalPathOf(const fs::path& target) {
    const HANDLE handle =
        CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return target;
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::wstring final_path;
    // The first call gives the size with the terminating null, the second
    // the length without it.
    const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, kFlags);
    if (size > 1) {
        final_path.resize(size);
        const DWORD length = GetFinalPathNameByHandleW(handle, final_path.data(), size, kFlags);
        final_path.resize(length > 0 && length < size ? length : 0);
    }
    CloseHandle(handle);
    return final_path.empty() ? target : fs::path(final_path);
}

#else

// The file that a chain of symlinks ends at. `magic` is set when a link lies
// under /proc: those stand for open files (/dev/stdout, /dev/fd/N), and
// their text is no path that a file could be renamed onto. `descriptor` is
// the number of such a file when it is one of this process's own.
struct ResolvedTarget {
    fs::path path;
    bool magic = false;
    int descriptor = -1;
};

// The real directory that `path` lies in, symlinks resolved.
fs::path RealParent(const fs::path& path) {
    std::error_code ignored;
    return fs::canonical(path.has_parent_path() ? path.parent_path() : fs::path("."), ignored);
}

// N for a link /proc/<this process>/fd/N, else -1.
int OwnDescriptorNumber(const fs::path& path, const fs::path& real_parent) {
    if (real_parent != fs::path("/proc/" + std::to_string(getpid()) + "/fd"))
        return -1;
    const std::string name = path.filename().string();
    int number = -1;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
    return ec == std::errc() && end == name.data() + name.size() ? number : -1;
}

ResolvedTarget ResolveSymlinks(const fs::path& target) {
    fs::path current = target;
    for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit on a chain
        const fs::path real_parent = RealParent(current);
        if (real_parent == "/proc" || real_parent.string().starts_with("/proc/"))
            return {current, true, OwnDescriptorNumber(current, real_parent)};
        struct stat status;
        if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return {current};
        std::error_code error;
        const fs::path link = fs::read_symlink(current, error);
        if (error)
            throw ExportError("cannot write " + Quoted(target.string()) + ": " + error.message());
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    ThrowFailure("cannot write", target, ELOOP);
}

#endif

// What Windows compares with its device names: the name without trailing
// colons ("NUL:" is the device, as in DOS), up to the first dot, without a
// colon just before that dot ("NUL:.txt") nor trailing spaces, in capitals.
std::string DeviceStem(std::string_view file_name) {
    while (file_name.ends_with(':'))
        file_name.remove_suffix(1);
    std::string stem(file_name.substr(0, file_name.find('.')));
    if (stem.size() < file_name.size() && stem.ends_with(':'))
        stem.pop_back();
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return stem;
}

}  // namespace

int WriteToStream(std::FILE* stream, const void* data, size_t size) {
    errno = 0;
    const size_t written = std::fwrite(data, 1, size, stream);
    if (written == size)
        return 0;
    int error = errno;
#ifdef _WIN32
    // Wine's C runtime reports a write that a full disk cut short with the
    // errno of no Windows error (EINVAL). Writing the rest once more meets
    // the disk's own refusal, and its reason. The output is lost either way:
    // the first write may have taken part of what it reports as unwritten.
    std::clearerr(stream);
    errno = 0;
    const size_t rest = size - written;
    if (std::fwrite(static_cast<const char*>(data) + written, 1, rest, stream) != rest &&
        errno != 0)
        error = errno;
#endif
    return error != 0 ? error : EIO;
}

std::string DescribeFailure(const char* what, const fs::path& path, int error) {
    return std::string(what) + " " + Quoted(path.string()) + ": " + std::strerror(error);
}

bool IsWindowsConsoleName(std::string_view file_name) {
    return DeviceStem(file_name) == "CON";
}

bool IsWindowsDeviceName(std::string_view file_name) {
    const std::string stem = DeviceStem(file_name);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

#ifndef _WIN32

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
    const ResolvedTarget resolved = ResolveSymlinks(target_);
    if (resolved.magic) {
        // One of this process's open files is written through its own
        // descriptor, so that its offset and append mode hold.
        OpenInPlace(resolved.descriptor);
        return;
    }
    struct stat status {};
    const bool exists = stat(target_.c_str(), &status) == 0;
    if (exists) {
        if (S_ISDIR(status.st_mode))
            throw ExportError("cannot write " + Quoted(target_.string()) + ": it is a directory");
        if (!S_ISREG(status.st_mode)) {
            OpenInPlace(-1);
            return;
        }
        // As cp: a file without write permission is not overwritten, even by
        // a process that could (root).
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            throw ExportError("cannot write " + Quoted(target_.string()) + ": it is read-only");
        }
        if (access(resolved.path.c_str(), W_OK) != 0)
            ThrowFailure("cannot write", target_, errno);
        copy_into_target_ = status.st_nlink > 1;
    } else if (errno != ENOENT) {
        ThrowFailure("cannot write", target_, errno);
    }
    // A replacement starts private and takes the old file's mode before any
    // byte is written; should that fail, nothing is replaced.
    OpenTemporary(resolved.path, exists ? 0600 : 0666);
    if (exists) {
        // Owner first: changing it may clear the set-user-ID bits again.
        if (fchown(fileno(file_), status.st_uid, status.st_gid) != 0) {
            // Only a privileged process may give a file away; others keep theirs.
        }
        if (fchmod(fileno(file_), status.st_mode & 07777) != 0) {
            const int error = errno;
            Discard();
            ThrowFailure("cannot keep the mode of", target_, error);
        }
    }
}

void OutputFile::OpenInPlace(int own_descriptor) {
    const int descriptor = own_descriptor >= 0
                               ? fcntl(own_descriptor, F_DUPFD_CLOEXEC, 0)
                               : open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        ThrowFailure("cannot open", target_, errno);
    if (isatty(descriptor)) {
        close(descriptor);
        ThrowTerminal(target_);
    }
    file_ = fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        close(descriptor);
        ThrowFailure("cannot open", target_, error);
    }
    in_place_ = true;
}

void OutputFile::OpenTemporary(const fs::path& final_target, unsigned create_mode) {
    replaced_ = final_target;
    temporary_ = TemporaryBeside(final_target);
    temporary_name_ = temporary_.string();
    // Tracked before it exists, so that no interrupt can come between.
    tracking_slot_ = TrackTemporary(temporary_name_.c_str());
    const int flags = (copy_into_target_ ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_CLOEXEC;
    const int descriptor = open(temporary_name_.c_str(), flags, static_cast<mode_t>(create_mode));
    if (descriptor < 0) {
        const int error = errno;
        temporary_.clear();
        UntrackTemporary(tracking_slot_);
        tracking_slot_ = -1;
        ThrowCreateFailure(target_, final_target, error);
    }
    file_ = fdopen(descriptor, copy_into_target_ ? "w+b" : "wb");
    if (file_ == nullptr) {
        const int error = errno;
        close(descriptor);
        Discard();
        ThrowFailure("cannot create", target_, error);
    }
}

#else  // _WIN32

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
    std::error_code ignored;
    const fs::file_status status = fs::status(target_, ignored);
    if (fs::is_directory(status))
        throw ExportError("cannot write " + Quoted(target_.string()) + ": it is a directory");
    if (IsWindowsDeviceName(target_.filename().string()) ||
        (fs::exists(status) && !fs::is_regular_file(status))) {
        OpenInPlace(-1);
        return;
    }
    if (fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw ExportError("cannot write " + Quoted(target_.string()) + ": it is read-only");
    }
    OpenTemporary(fs::exists(status) ? FinalPathOf(target_) : target_, 0);
}

void OutputFile::OpenInPlace(int) {
    // The console opened for writing alone is a handle that GetConsoleMode
    // does not answer for, so IsTerminal cannot see it: known by its name.
    if (IsWindowsConsoleName(target_.filename().string()))
        ThrowTerminal(target_);
    file_ = std::fopen(target_.string().c_str(), "wb");
    if (file_ == nullptr)
        ThrowFailure("cannot open", target_, errno);
    if (IsTerminal(file_)) {
        std::fclose(file_);
        file_ = nullptr;
        ThrowTerminal(target_);
    }
    in_place_ = true;
}

void OutputFile::OpenTemporary(const fs::path& final_target, unsigned) {
    replaced_ = final_target;
    temporary_ = TemporaryBeside(final_target);
    temporary_name_ = temporary_.string();
    tracking_slot_ = TrackTemporary(temporary_name_.c_str());
    // CREATE_NEW: fail rather than share a name with another writer.
    // FILE_SHARE_DELETE: Windows deletes no open file without it, and an
    // interrupt must remove the temporary while it is being written.
    const HANDLE handle =
        CreateFileW(temporary_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = ErrnoOf(GetLastError());
        temporary_.clear();
        UntrackTemporary(tracking_slot_);
        tracking_slot_ = -1;
        ThrowCreateFailure(target_, final_target, error);
    }
    const int descriptor =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0)
        CloseHandle(handle);
    else if ((file_ = _fdopen(descriptor, "wb")) == nullptr)
        _close(descriptor);
    if (file_ == nullptr) {
        const int error = errno;
        Discard();
        ThrowCreateFailure(target_, final_target, error);
    }
}

#endif

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Write(const void* data, size_t size) {
    if (const int error = WriteToStream(file_, data, size); error != 0) {
        Discard();
        ThrowFailure("cannot write", target_, error);
    }
}

void OutputFile::Commit() {
    if (copy_into_target_) {
        CopyTemporaryIntoTarget();
        return;
    }
    // fclose flushes, so a full disk can first show here.
    const bool flushed = std::fflush(file_) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(file_) == 0;
    const int close_error = errno;
    file_ = nullptr;
    if (!flushed || !closed) {
        Discard();
        ThrowFailure("cannot write", target_, !flushed ? flush_error : close_error);
    }
    if (in_place_)
        return;
    std::error_code error;
    fs::rename(temporary_, replaced_, error);
    if (error) {
        Discard();
        throw ExportError("cannot write " + Quoted(target_.string()) + ": " + error.message());
    }
    temporary_.clear();
    UntrackTemporary(tracking_slot_);
    tracking_slot_ = -1;
}

// The whole output is in the temporary; only now is the target, whose other
// hard links must see the new contents, truncated and filled.
void OutputFile::CopyTemporaryIntoTarget() {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
        const int error = errno;
        Discard();
        ThrowFailure("cannot write", target_, error);
    }
    std::FILE* target = std::fopen(replaced_.string().c_str(), "wb");
    if (target == nullptr) {
        const int error = errno;
        Discard();
        ThrowFailure("cannot open", target_, error);
    }
    char buffer[1 << 16];
    int error = 0;
    for (size_t got; error == 0 && (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
        if (std::fwrite(buffer, 1, got, target) != got)
            error = errno;
    }
    if (error == 0 && std::ferror(file_))
        error = EIO;
    if (std::fclose(target) != 0 && error == 0)
        error = errno;
    Discard();
    if (error != 0)
        ThrowFailure("cannot write", target_, error);
}

void OutputFile::Discard() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
        temporary_.clear();
    }
    UntrackTemporary(tracking_slot_);
    tracking_slot_ = -1;
}

InterruptRemovesEmptyDirectories::InterruptRemovesEmptyDirectories(
    const std::vector<fs::path>& innermost_first) {
    g_directories_armed.store(false);
    size_t used = 0;
    for (const fs::path& directory : innermost_first) {
        std::string name;
        try {
            name = directory.string();  // on Windows, may not convert
        } catch (const std::exception&) {
            break;
        }
        if (name.empty() || name.size() + 2 > sizeof g_directory_names - used)
            break;  // room for the name, its NUL and the list's end
        std::memcpy(g_directory_names + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    g_directory_names[used] = '\0';
    g_directories_armed.store(true);
}

InterruptRemovesEmptyDirectories::~InterruptRemovesEmptyDirectories() {
    g_directories_armed.store(false);
}

void RemoveTemporariesOnInterrupt() {
    auto handle = [](int signal_number) {
#ifdef _WIN32
        if (std::signal(signal_number, RemoveTemporariesAndRaise) == SIG_IGN)
            std::signal(signal_number, SIG_IGN);
#else
        struct sigaction previous;
        if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            return;
        std::signal(signal_number, RemoveTemporariesAndRaise);
#endif
    };
    handle(SIGINT);
    handle(SIGTERM);
#ifdef SIGHUP
    handle(SIGHUP);
#endif
#ifdef _WIN32
    handle(SIGBREAK);
    SetConsoleCtrlHandler(RemoveLeftoversAtConsoleEnd, TRUE);
#endif
}

#ifdef _WIN32
bool RemoveLeftoversForConsoleEvent(unsigned long event) {
    return RemoveLeftoversAtConsoleEnd(event) != FALSE;
}
#endif

}  // namespace brindle::exporter
