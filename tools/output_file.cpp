#include "tools/output_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "tools/interrupt_cleanup.h"
#include "tools/output_file_detail.h"
#include "tools/quoted.h"

namespace brindle::exporter {

namespace fs = std::filesystem;

namespace output_file_detail {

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

[[noreturn]] void ThrowTerminal(const fs::path& path) {
    throw ExportError("cannot write " + Quoted(path.string()) +
                      ": it is a terminal; use a file or a pipe");
}

[[noreturn]] void ThrowCreateFailure(const fs::path& target, const fs::path& final_target,
                                     int error) {
    std::error_code ignored;
    const bool replacing = fs::exists(final_target, ignored);
    ThrowFailure(replacing ? "cannot create a temporary file beside" : "cannot create", target,
                 error);
}

}  // namespace output_file_detail

using output_file_detail::ThrowFailure;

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
    ReplaceTargetWithTemporary();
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
    std::FILE* target = output_file_detail::OpenToRewrite(replaced_);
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

}  // namespace brindle::exporter
