#include "tools/exporter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "texture/random.h"
#include "texture/texture.h"
#include "texture/tiles.h"
#include "tools/interrupt_cleanup.h"
#include "tools/mosaic.h"
#include "tools/output_file.h"
#include "tools/png_encoding.h"
#include "tools/progress_bar.h"
#include "tools/quoted.h"
#include "tools/terminal.h"
#include "tools/windows_device_names.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace brindle::exporter {
namespace {

namespace fs = std::filesystem;

TextureRange RangeOf(const ExportOptions& options) {
    return {options.seed, options.first, options.count};
}

// Standard output, checked before the first byte: binary bytes are not for
// a terminal.
std::FILE* PrepareStandardOutput(std::FILE* out) {
    if (IsTerminal(out))
        throw ExportError("standard output is a terminal; use --output or a pipe");
#ifdef _WIN32
    _setmode(_fileno(out), _O_BINARY);  // no CR before LF bytes
#endif
    return out;
}

void WriteStream(std::FILE* out, const std::vector<uint8_t>& bytes) {
    if (const int error = WriteToStream(out, bytes.data(), bytes.size()); error != 0) {
        throw ExportError(std::string("cannot write to standard output: ") + std::strerror(error));
    }
}

void FlushStream(std::FILE* out) {
    if (std::fflush(out) != 0) {
        throw ExportError(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
}

// Every texture of the export, in order, into one stream: the images of a
// stream format, or the one file that a format of files per texture sends
// there.
void ExportToStandardOutput(const ExportOptions& options, unsigned jobs, ProgressBar& progress,
                            std::FILE* out) {
    PrepareStandardOutput(out);
    ExportTextures(RangeOf(options), *options.format, jobs,
                   [&](uint64_t index, const std::vector<uint8_t>& bytes) {
                       WriteStream(out, bytes);
                       progress.Update(index - options.first + 1);
                   });
    FlushStream(out);
}

void ExportStreamFile(const ExportOptions& options, unsigned jobs, ProgressBar& progress) {
    OutputFile file(options.output);
    ExportTextures(RangeOf(options), *options.format, jobs,
                   [&](uint64_t index, const std::vector<uint8_t>& bytes) {
                       file.Write(bytes.data(), bytes.size());
                       progress.Update(index - options.first + 1);
                   });
    file.Commit();
}

void MakeDirectory(const fs::path& directory) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error || !fs::is_directory(directory)) {
        if (!error)
            error = std::make_error_code(std::errc::not_a_directory);
        throw ExportError("cannot create directory " + Quoted(directory.string()) + ": " +
                          error.message());
    }
}

// The file of texture `index` in `directory`. On Windows a name such as
// COM1.png is a device, not a file: refused, rather than sent to the device.
fs::path PngFilePath(const fs::path& directory, const NamePattern& pattern, uint64_t index) {
    const std::string name = pattern.FileName(index);
    const fs::path path = directory / name;
#ifdef _WIN32
    if (IsWindowsDeviceName(name)) {
        throw ExportError("cannot write " + Quoted(path.string()) + ": Windows takes " +
                          Quoted(name) + " for a device");
    }
#endif
    return path;
}

// The directories that making `directory` creates, innermost first.
std::vector<fs::path> MissingDirectories(fs::path directory) {
    if (!directory.has_filename())
        directory = directory.parent_path();  // "a/b/" is "a/b"
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path path = directory; !path.empty(); path = path.parent_path()) {
        // Only what is surely not there; an entry that cannot be examined
        // is left alone.
        if (fs::symlink_status(path, error).type() != fs::file_type::not_found)
            break;
        missing.push_back(path);
        if (path == path.parent_path())
            break;
    }
    return missing;
}

// Removes what MissingDirectories listed, as long as each is still empty:
// a failed export leaves no directory of its own making, and never removes
// one that holds anything.
void RemoveEmptyDirectories(const std::vector<fs::path>& made) {
    std::error_code ignored;
    for (const fs::path& path : made)
        if (fs::is_empty(path, ignored) && !ignored)
            fs::remove(path, ignored);
}

void ExportFilePerTexture(const ExportOptions& options, unsigned jobs, ProgressBar& progress) {
    const fs::path directory = options.output;
    const std::vector<fs::path> made = MissingDirectories(directory);
    const InterruptRemovesEmptyDirectories interrupt_cleanup(made);
    MakeDirectory(directory);
    bool wrote_a_file = false;
    try {
        ExportTextures(RangeOf(options), *options.format, jobs,
                       [&](uint64_t index, const std::vector<uint8_t>& bytes) {
                           OutputFile file(PngFilePath(directory, options.name, index));
                           file.Write(bytes.data(), bytes.size());
                           file.Commit();
                           wrote_a_file = true;
                           progress.Update(index - options.first + 1);
                       });
    } catch (...) {
        // Files already written stay, each whole; a directory with none goes.
        if (!wrote_a_file)
            RemoveEmptyDirectories(made);
        throw;
    }
}

void ExportMosaic(const ExportOptions& options, unsigned jobs, std::FILE* out) {
    // Open the target first so that a bad path fails before any work.
    std::optional<OutputFile> file;
    if (options.output == "-")
        PrepareStandardOutput(out);
    else
        file.emplace(options.output);
    const std::vector<Pixel> canvas = ComposeMosaic(*options.mosaic_passes, jobs);
    std::vector<uint8_t> png;
    MosaicFormat().encode(canvas.data(), ::kClientSize, ::kClientSize, png);
    if (file) {
        file->Write(png.data(), png.size());
        file->Commit();
    } else {
        WriteStream(out, png);
        FlushStream(out);
    }
}

void Export(const ExportOptions& options, std::FILE* out, std::FILE* err) {
    // Refused before anything is made, rather than at the first texture.
    const OutputFormat& format = options.mosaic_passes ? MosaicFormat() : *options.format;
    if (!format.available())
        throw ExportError(std::string(format.unavailable));
    const unsigned jobs = ResolveJobs(options.jobs);
    if (options.mosaic_passes) {
        ExportMosaic(options, jobs, out);
        return;
    }
    ProgressBar progress(err, options.count, IsTerminal(err));
    if (options.output == "-") {
        ExportToStandardOutput(options, jobs, progress, out);
    } else if (format.one_file_per_texture) {
        ExportFilePerTexture(options, jobs, progress);
    } else {
        ExportStreamFile(options, jobs, progress);
    }
}

// Writes --help or --version to standard output; a failure is an error too.
int PrintText(std::string_view text, std::FILE* out, std::FILE* err) {
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (written && std::fflush(out) == 0)
        return 0;
    std::fprintf(err, "brindle-export: cannot write to standard output: %s\n",
                 std::strerror(errno));
    return 2;
}

}  // namespace

TextureParameters SeededTextureParameters(uint32_t seed, uint64_t index) {
    const uint32_t saved = GetRandomState();
    // The 64-bit product wraps long after the 32-bit state has, which only
    // repeats the sequence as the state itself does.
    SetRandomState(AdvanceRandomState(seed, index * kDrawsPerTexture));
    const TextureParameters params = DrawTextureParameters();
    SetRandomState(saved);
    return params;
}

void ExportTextures(const TextureRange& range, const OutputFormat& format, unsigned jobs,
                    const ConsumeItem& consume) {
    const auto produce = [&format, seed = range.seed](uint64_t index, std::vector<uint8_t>& out) {
        // Per call, not thread_local: MinGW may free a worker's emulated TLS
        // before it runs the thread_local destructors, which then read freed
        // memory as the worker ends.
        std::vector<Pixel> texture(kTexelCount);
        SynthesizeTexture(SeededTextureParameters(seed, index), texture.data());
        format.encode(texture.data(), kTextureSize, kTextureSize, out);
    };
    RunOrderedPipeline(range.first, range.count, jobs, produce, consume);
}

std::string VersionText() {
#ifdef _WIN32
    const char* build = "Windows";
#else
    const char* build = "native";
#endif
    const std::string png = PngEncodingAvailable()
                                ? std::string("PNG deflate by ") + PngDeflaterName()
                                : std::string("raw output only");
    return std::string("brindle-export ") + BRINDLE_VERSION + " (" + build +
           " build, synthesis path " + SynthesisPathInUse() + ", " + png + ")\n";
}

unsigned ResolveJobs(unsigned requested) {
    if (requested != 0)
        return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores, 1u, kMaxJobs);
}

int RunExporter(std::span<const std::string_view> args, std::FILE* out, std::FILE* err) {
    const ParsedArguments parsed = ParseExportArguments(args);
    switch (parsed.kind) {
        case ParsedArguments::Kind::kHelp:
            return PrintText(ExportUsage(), out, err);
        case ParsedArguments::Kind::kVersion:
            return PrintText(VersionText(), out, err);
        case ParsedArguments::Kind::kError:
            std::fprintf(err, "brindle-export: %s (see --help)\n", parsed.error.c_str());
            return 2;
        case ParsedArguments::Kind::kExport:
            break;
    }
    try {
        Export(parsed.options, out, err);
        return 0;
    } catch (const std::bad_alloc&) {
        std::fprintf(err, "brindle-export: out of memory\n");
    } catch (const std::exception& error) {
        std::fprintf(err, "brindle-export: %s\n", error.what());
    }
    return 2;
}

}  // namespace brindle::exporter
