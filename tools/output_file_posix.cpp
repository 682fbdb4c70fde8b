// Opening and replacing a target on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <system_error>

#include "tools/interrupt_cleanup.h"
#include "tools/output_file.h"
#include "tools/output_file_detail.h"
#include "tools/quoted.h"

namespace brindle::exporter {
namespace {

namespace fs = std::filesystem;
using namespace output_file_detail;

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

// In a sticky directory (mode 1777, as the system's temporary directory)
// only the owner of a file, the directory's owner or a privileged process
// may rename onto the file. Anyone else whom its mode lets write it writes
// it in place, as `echo new > file` would.
bool CannotBeRenamedOnto(const fs::path& target, const struct stat& status) {
    struct stat directory {};
    if (stat(RealParent(target).c_str(), &directory) != 0 || (directory.st_mode & S_ISVTX) == 0)
        return false;
    const uid_t user = geteuid();
    return user != 0 && status.st_uid != user && directory.st_uid != user;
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

}  // namespace

namespace output_file_detail {

std::FILE* OpenToRewrite(const fs::path& path) {
    // Without O_CREAT: the file is there, and a sticky directory under
    // fs.protected_regular refuses O_CREAT on another user's file.
    const int descriptor = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return file;
}

}  // namespace output_file_detail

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
        copy_into_target_ = status.st_nlink > 1 || CannotBeRenamedOnto(resolved.path, status);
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
    tracking_slot_ = TrackTemporaryForInterrupt(temporary_name_.c_str());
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

void OutputFile::ReplaceTargetWithTemporary() {
    std::error_code error;
    fs::rename(temporary_, replaced_, error);
    if (error) {
        Discard();
        throw ExportError("cannot write " + Quoted(target_.string()) + ": " + error.message());
    }
}

}  // namespace brindle::exporter
