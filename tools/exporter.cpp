#include "tools/exporter.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "texture/texture.h"
#include "tools/mosaic.h"
#include "tools/output_file.h"
#include "tools/png_encoding.h"
#include "tools/progress_bar.h"
#include "tools/quoted.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace brindle::exporter {
namespace {

namespace fs = std::filesystem;

void EncodePngTexture(uint64_t index, std::vector<uint8_t>& out) {
    thread_local std::vector<Pixel> texture(kTexelCount);
    SynthesizeTexture(TextureParametersAt(index), texture.data());
    out = EncodeRgbPng(texture.data(), kTextureSize, kTextureSize);
}

void WriteStream(std::FILE* out, const std::vector<uint8_t>& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        throw ExportError(std::string("cannot write to standard output: ") + std::strerror(errno));
    }
}

void ExportRaw(const ExportOptions& options, unsigned jobs, ProgressBar& progress, std::FILE* out) {
    if (options.output == "-") {
#ifdef _WIN32
        _setmode(_fileno(out), _O_BINARY);  // no CR before LF bytes
#endif
        ExportTextures(options.first, options.count, ExportFormat::kRaw, jobs,
                       [&](uint64_t index, const std::vector<uint8_t>& bytes) {
                           WriteStream(out, bytes);
                           progress.Update(index - options.first + 1);
                       });
        if (std::fflush(out) != 0) {
            throw ExportError(std::string("cannot write to standard output: ") +
                              std::strerror(errno));
        }
        return;
    }
    AtomicOutputFile file(options.output);
    ExportTextures(options.first, options.count, ExportFormat::kRaw, jobs,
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

void ExportPng(const ExportOptions& options, unsigned jobs, ProgressBar& progress) {
    const fs::path directory = options.output;
    MakeDirectory(directory);
    ExportTextures(options.first, options.count, ExportFormat::kPng, jobs,
                   [&](uint64_t index, const std::vector<uint8_t>& bytes) {
                       AtomicOutputFile file(directory / TextureFileName(index));
                       file.Write(bytes.data(), bytes.size());
                       file.Commit();
                       progress.Update(index - options.first + 1);
                   });
}

void ExportMosaic(const ExportOptions& options, unsigned jobs) {
    // Open the target first so that a bad path fails before any work.
    AtomicOutputFile file(options.output);
    const std::vector<Pixel> canvas = ComposeMosaic(*options.mosaic_passes, jobs);
    const std::vector<uint8_t> png = EncodeRgbPng(canvas.data(), kClientSize, kClientSize);
    file.Write(png.data(), png.size());
    file.Commit();
}

void Export(const ExportOptions& options, std::FILE* out, std::FILE* err) {
    const bool wants_png = options.format == ExportFormat::kPng || options.mosaic_passes;
    if (wants_png && !kHavePng) {
        throw ExportError("PNG output is not available in this build (it has no libpng)");
    }
    const unsigned jobs = ResolveJobs(options.jobs);
    if (options.mosaic_passes) {
        ExportMosaic(options, jobs);
        return;
    }
    ProgressBar progress(err, options.count, IsTerminal(err));
    if (options.format == ExportFormat::kPng) {
        ExportPng(options, jobs, progress);
    } else {
        ExportRaw(options, jobs, progress, out);
    }
}

}  // namespace

void EncodeRawTexture(uint64_t index, std::vector<uint8_t>& out) {
    thread_local std::vector<Pixel> texture(kTexelCount);
    SynthesizeTexture(TextureParametersAt(index), texture.data());
    out.resize(kTextureBytes);
    if constexpr (std::endian::native == std::endian::little) {
        // A little-endian Pixel already lies in memory as blue, green, red, 0.
        std::memcpy(out.data(), texture.data(), kTextureBytes);
        return;
    }
    uint8_t* bytes = out.data();
    for (const Pixel pixel : texture) {
        *bytes++ = static_cast<uint8_t>(pixel);
        *bytes++ = static_cast<uint8_t>(pixel >> 8);
        *bytes++ = static_cast<uint8_t>(pixel >> 16);
        *bytes++ = static_cast<uint8_t>(pixel >> 24);
    }
}

void ExportTextures(uint64_t first, uint64_t count, ExportFormat format, unsigned jobs,
                    const ConsumeItem& consume) {
    const ProduceItem produce = format == ExportFormat::kRaw ? EncodeRawTexture : EncodePngTexture;
    RunOrderedPipeline(first, count, jobs, produce, consume);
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
            std::fwrite(ExportUsage().data(), 1, ExportUsage().size(), out);
            return std::fflush(out) == 0 ? 0 : 2;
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
