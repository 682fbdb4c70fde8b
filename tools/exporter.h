// The exporter as a whole: command line in, files or bytes out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "texture/texture.h"
#include "tools/export_options.h"
#include "tools/ordered_pipeline.h"
#include "tools/output_formats.h"

namespace brindle::exporter {

// Runs one command line (without the program name), writing raw output and
// --help to `out` and errors, as one line each, and the progress bar to `err`.
// Returns the exit status: 0, or 2 on any error.
int RunExporter(std::span<const std::string_view> args, std::FILE* out, std::FILE* err);

// Textures first .. first + count - 1 of the sequence that the random
// source seeded with `seed` gives (0: the program's own sequence).
struct TextureRange {
    uint32_t seed = 0;
    uint64_t first = 0;
    uint64_t count = 1;
};

// The parameters of texture `index` after seeding with `seed`, reached by
// skipping ahead; the calling thread's random state is left untouched.
TextureParameters SeededTextureParameters(uint32_t seed, uint64_t index);

// The textures of `range`, each encoded in `format`, synthesised on `jobs`
// threads and handed to `consume` in index order.
void ExportTextures(const TextureRange& range, const OutputFormat& format, unsigned jobs,
                    const ConsumeItem& consume);

// The line --version prints: program, version, build and the paths in use.
std::string VersionText();

// The number of threads for --jobs: the value given, or every core for 0.
unsigned ResolveJobs(unsigned requested);

}  // namespace brindle::exporter
