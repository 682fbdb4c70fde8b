// The headless display: no screen at all. Windows live only in the core's
// memory, where tests read their pixels; the screen is the default
// 1280 x 1024; there are no user requests but the ones tests and signals
// make; message boxes are written to stderr by the core as "caption: text"
// and answered with their default button. Every slot is the default one.
#include "platform/native/display/display.h"

namespace brindle::platform {

extern const DisplayBackend kHeadlessDisplay;
const DisplayBackend kHeadlessDisplay = {};

}  // namespace brindle::platform
