// What the SDL2 display offers beyond its DisplayBackend table.
#pragma once

namespace brindle::platform {

// The SDL2 display does its SDL work on a thread of its own. This waits
// until that thread has shown every frame handed to it before the call and
// has taken the SDL events queued before the call into the backend's own
// queue, so that a caller who then reads SDL's state back (a test reading
// the window's surface, say) finds them there. The frames are shown at the
// display's usual pace, so this can wait up to one presentation interval.
// Returns at once when the display is not open.
void FlushSdl2Display();

}  // namespace brindle::platform
