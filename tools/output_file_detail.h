// Pieces of OutputFile shared by its system-specific halves.
#pragma once

#include <cstdio>
#include <filesystem>

namespace brindle::exporter::output_file_detail {

// A hidden name beside `target` that no other writer picks. It is short and
// independent of the target's name, so that a target whose name has the
// longest length the file system allows still gets a temporary.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target);

[[noreturn]] void ThrowFailure(const char* what, const std::filesystem::path& path, int error);

// The bytes are not for reading on a screen.
[[noreturn]] void ThrowTerminal(const std::filesystem::path& path);

// A temporary that cannot be made: for a new file that is the target's own
// failure; for an existing one it is the directory's (one without write
// permission, say), and the message must not suggest the file is at fault.
[[noreturn]] void ThrowCreateFailure(const std::filesystem::path& target,
                                     const std::filesystem::path& final_target, int error);

// Opens an existing file to be written anew from its start (truncated),
// without creating one; null with errno set if it cannot.
std::FILE* OpenToRewrite(const std::filesystem::path& path);

}  // namespace brindle::exporter::output_file_detail
