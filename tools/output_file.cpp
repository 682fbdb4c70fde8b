#include "tools/output_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <system_error>

#include "tools/quoted.h"

#ifdef _WIN32
#include <io.h>
#define BRINDLE_UNLINK _unlink
#else
#include <unistd.h>
#define BRINDLE_UNLINK unlink
#endif

namespace brindle::exporter {
namespace {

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

extern "C" void RemoveTemporariesAndRaise(int signal_number) {
    for (std::atomic<const char*>& slot : g_temporaries) {
        if (const char* name = slot.load())
            BRINDLE_UNLINK(name);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// A name beside the target that no other writer picks: hidden, with a random tag.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    static thread_local std::mt19937_64 tags{std::random_device{}()};
    char tag[24];
    std::snprintf(tag, sizeof tag, ".%016llx.part", static_cast<unsigned long long>(tags()));
    std::filesystem::path temporary = target;
    std::string name = ".";  // appended piecewise: GCC 12 misreports "literal" + string
    name += target.filename().string();
    name += tag;
    temporary.replace_filename(name);
    return temporary;
}

}  // namespace

std::string DescribeFailure(const char* what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + Quoted(path.string()) + ": " + std::strerror(error);
}

AtomicOutputFile::AtomicOutputFile(std::filesystem::path target) : target_(std::move(target)) {
    std::error_code ignored;
    if (std::filesystem::is_directory(target_, ignored)) {
        throw ExportError("cannot write " + Quoted(target_.string()) + ": it is a directory");
    }
    temporary_ = TemporaryNameFor(target_);
    temporary_name_ = temporary_.string();
    tracking_slot_ = TrackTemporary(temporary_name_.c_str());
    file_ = std::fopen(temporary_name_.c_str(), "wb");
    if (file_ == nullptr)
        throw ExportError(DescribeFailure("cannot create", target_, errno));
}

AtomicOutputFile::~AtomicOutputFile() {
    Discard();
}

void AtomicOutputFile::Write(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, file_) != size) {
        const int error = errno;
        Discard();
        throw ExportError(DescribeFailure("cannot write", target_, error));
    }
}

void AtomicOutputFile::Commit() {
    // fclose flushes, so a full disk can first show here.
    const bool flushed = std::fflush(file_) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(file_) == 0;
    const int close_error = errno;
    file_ = nullptr;
    if (!flushed || !closed) {
        Discard();
        throw ExportError(
            DescribeFailure("cannot write", target_, !flushed ? flush_error : close_error));
    }
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) {
        Discard();
        throw ExportError("cannot write " + Quoted(target_.string()) + ": " + error.message());
    }
    temporary_.clear();
    UntrackTemporary(tracking_slot_);
    tracking_slot_ = -1;
}

void AtomicOutputFile::Discard() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        temporary_.clear();
    }
    UntrackTemporary(tracking_slot_);
    tracking_slot_ = -1;
}

void RemoveTemporariesOnInterrupt() {
    for (int signal_number : {SIGINT, SIGTERM})
        std::signal(signal_number, RemoveTemporariesAndRaise);
#ifdef SIGHUP
    std::signal(SIGHUP, RemoveTemporariesAndRaise);
#endif
}

}  // namespace brindle::exporter
