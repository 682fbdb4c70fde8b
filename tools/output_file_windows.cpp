// Opening and replacing a target on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "tools/interrupt_cleanup.h"
#include "tools/output_file.h"
#include "tools/output_file_detail.h"
#include "tools/quoted.h"
#include "tools/terminal.h"
#include "tools/windows_device_names.h"

namespace brindle::exporter {
namespace {

namespace fs = std::filesystem;
using namespace output_file_detail;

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

}  // namespace

std::FILE* output_file_detail::OpenToRewrite(const fs::path& path) {
    return _wfopen(path.c_str(), L"wb");
}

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
    replacing_ = fs::exists(status);
    OpenTemporary(replacing_ ? FinalPathOf(target_) : target_, 0);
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
    tracking_slot_ = TrackTemporaryForInterrupt(temporary_name_.c_str());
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

void OutputFile::ReplaceTargetWithTemporary() {
    // An existing file is replaced with ReplaceFileW, which on Windows keeps
    // its attributes, security descriptor and streams, where a rename would
    // give it the temporary's. Where that call fails (a new file, a file
    // system without it), it leaves both files as they were, and the
    // temporary is renamed onto the target. The attributes a user sets are
    // then given back, as they are after Wine's ReplaceFileW, which keeps
    // none of them.
    constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes =
        replacing_ ? GetFileAttributesW(replaced_.c_str()) : INVALID_FILE_ATTRIBUTES;
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
    const bool replaced =
        existed && ReplaceFileW(replaced_.c_str(), temporary_.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                nullptr, nullptr);
    if (!replaced) {
        std::error_code error;
        fs::rename(temporary_, replaced_, error);
        if (error) {
            Discard();
            throw ExportError("cannot write " + Quoted(target_.string()) + ": " + error.message());
        }
    }
    if (existed)
        SetFileAttributesW(replaced_.c_str(), attributes & kKeptAttributes);
}

}  // namespace brindle::exporter
