#include "tools/png_encoding.h"

#include <string>

#include "tools/output_file.h"

#ifdef BRINDLE_EXPORT_HAVE_PNG
#include <png.h>
#endif

namespace brindle::exporter {

#ifdef BRINDLE_EXPORT_HAVE_PNG

std::vector<uint8_t> EncodeRgbPng(const Pixel* pixels, uint32_t width, uint32_t height) {
    // Pixels are 0x00RRGGBB; the file holds red, green, blue per texel.
    thread_local std::vector<uint8_t> rgb;
    rgb.resize(size_t{width} * height * 3);
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // The bound covers incompressible data, so one pass of the encoder suffices.
    std::vector<uint8_t> file(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = file.size();
    const int written = png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(),
                                                  0 /* packed rows */, nullptr);
    if (written == 0) {
        const std::string message = image.message;
        png_image_free(&image);
        throw ExportError("cannot encode PNG: " + message);
    }
    file.resize(size);
    return file;
}

#else

std::vector<uint8_t> EncodeRgbPng(const Pixel*, uint32_t, uint32_t) {
    throw ExportError("PNG output is not available in this build (it has no libpng)");
}

#endif

}  // namespace brindle::exporter
