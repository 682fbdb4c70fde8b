// The exporter's output formats, one row each: the name --format takes,
// the encoder of one image, whether it makes one file per texture or one
// stream of them, and whether this build has it. Everything else (the
// --format values, --help, the checks of a command line, the dispatch of an
// export) reads this table.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "texture/texture.h"

namespace brindle::exporter {

struct OutputFormat {
    std::string_view name;
    // For --help: what one texture becomes.
    std::string_view description;
    // Makes the bytes of one image of `width` x `height` Pixels, rows top
    // to bottom, into `out` (resized as needed).
    void (*encode)(const Pixel* pixels, uint32_t width, uint32_t height, std::vector<uint8_t>& out);
    // True: a directory of files named by --name; false: one stream of
    // images back to back, to a file or standard output.
    bool one_file_per_texture;
    // Whether this build can write it, and if not, the one line that says so.
    bool (*available)();
    std::string_view unavailable;
};

// Every format, the default (raw) first.
std::span<const OutputFormat> OutputFormats();

// The row named `name`, or null.
const OutputFormat* FindOutputFormat(std::string_view name);

const OutputFormat& DefaultOutputFormat();

// The format of the window's picture (--mosaic): PNG.
const OutputFormat& MosaicFormat();

}  // namespace brindle::exporter
