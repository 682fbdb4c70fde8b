// Output files: whole or not at all where that is possible, and never a
// replacement of anything the user did not name. What is common to every
// system is in output_file.cpp; opening and replacing a target, in
// output_file_posix.cpp and output_file_windows.cpp.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brindle::exporter {

// A failure the exporter reports as one line and exit status 2.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file the user named as a target, opened for writing. Throws
// ExportError for a target that cannot or must not be written.
//
// A regular file (new or existing) is written under a short hidden temporary
// name in its directory and renamed onto the target by Commit(); if that
// never happens the temporary is removed and the target keeps its old
// contents. A symlink is followed to its final target, which is the one
// replaced. An existing file keeps its mode (and its owner where the process
// may set it); one without write permission is refused. A file with other
// hard links is filled from the finished temporary in place, so that every
// link shows the new contents; so is another user's file in a sticky
// directory, which this user may write but not rename onto.
//
// Anything else that exists (a device, a FIFO, /dev/stdout, a /dev/fd/N of
// a process substitution; on Windows NUL, CON and the other device names) is
// opened and written in place, as standard output is; a socket, which cannot
// be opened, fails with the system's reason. A terminal is refused: the
// bytes are not for reading on a screen.
class OutputFile {
public:
    explicit OutputFile(std::filesystem::path target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, size_t size);
    void Commit();

    // True when the target is written directly rather than through a temporary.
    bool in_place() const { return in_place_; }

private:
    // Writes the target itself: the descriptor given (a copy of it), or
    // for -1 the path opened.
    void OpenInPlace(int own_descriptor);
    // `create_mode`: the permission bits it is made with (POSIX; the umask applies).
    void OpenTemporary(const std::filesystem::path& final_target, unsigned create_mode);
    void CopyTemporaryIntoTarget();
    // Puts the finished, closed temporary in the final target's place.
    void ReplaceTargetWithTemporary();
    void Discard();

    std::filesystem::path target_;     // as the user named it, for messages
    std::filesystem::path replaced_;   // the final target of a temporary
    std::filesystem::path temporary_;  // empty once committed or discarded
    std::string temporary_name_;       // what an interrupt removes
    int tracking_slot_ = -1;
    std::FILE* file_ = nullptr;
    bool in_place_ = false;
    // Whether the final target existed when it was opened (Windows):
    // ReplaceFileW and its attributes are for such a file only, and a new
    // name is looked up no more often than needed, as each lookup of a
    // missing name in a large directory reads all of it under Wine.
    bool replacing_ = false;
    // A target that is filled in place from the finished temporary: one with
    // other hard links, or one in a sticky directory that this user may write
    // but not replace.
    bool copy_into_target_ = false;
};

// Writes all `size` bytes of `data` to `stream`: 0, or the errno value of
// the reason it could not (EIO when the system gives none).
int WriteToStream(std::FILE* stream, const void* data, size_t size);

// A one-line description of a failed operation on `path` with errno's text.
std::string DescribeFailure(const char* what, const std::filesystem::path& path, int error);

}  // namespace brindle::exporter
