// Files that appear whole or not at all.
//
// Classes and functions in this file: ExportError, AtomicOutputFile,
// RemoveTemporariesOnInterrupt, DescribeFailure.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace brindle::exporter {

// A failure the exporter reports as one line and exit status 2.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Owns a temporary file next to its target. Commit() closes it and renames it
// onto the target; if that never happens the temporary is removed, so a
// failed or interrupted write leaves the target as it was. Throws ExportError.
class AtomicOutputFile {
public:
    explicit AtomicOutputFile(std::filesystem::path target);
    ~AtomicOutputFile();
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;

    void Write(const void* data, size_t size);
    void Commit();

private:
    void Discard();

    std::filesystem::path target_, temporary_;
    std::string temporary_name_;  // what an interrupt removes
    int tracking_slot_ = -1;
    std::FILE* file_ = nullptr;
};

// Makes SIGINT, SIGTERM (and SIGHUP where it exists) remove every temporary
// still being written before the process ends as the signal would end it.
void RemoveTemporariesOnInterrupt();

// A one-line description of a failed operation on `path` with errno's text.
std::string DescribeFailure(const char* what, const std::filesystem::path& path, int error);

}  // namespace brindle::exporter
