// Brindle's page counts the textures the program makes, for its status line
// (textures per second) and for the tests that find which texture each tile
// shows. Every texture reaches the tile bitmap through one SetBitmapBits,
// which the platform's call observer counts, as the desktop tests count
// passes. The page reads the count at the address it is handed at start.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "platform/native/testing/testing.h"

namespace {

uint32_t textures_made = 0;  // modulo 2^32

EM_JS(void, brindle_page_count_textures_at, (const uint32_t* counter),
      { Module['textureCounter'] = counter; });

[[maybe_unused]] const bool kCounting = [] {
    brindle::platform::testing::SetObserver(brindle::platform::testing::Call::kSetBitmapBits,
                                            [] { ++textures_made; });
    brindle_page_count_textures_at(&textures_made);
    return true;
}();

}  // namespace
