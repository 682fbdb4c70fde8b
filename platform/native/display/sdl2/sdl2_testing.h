// A test hook of the SDL2 display, for tests only (like testing.h): nothing
// in the program calls it, and it is not part of the installed interface.
#pragma once

namespace brindle::platform::testing {

// The SDL2 display does its SDL work on a thread of its own. This waits
// until that thread has shown every frame handed to it before the call and
// has taken the SDL events queued before the call into the backend's own
// queue, so that a caller who then reads SDL's state back (a test reading a
// window's surface, say) finds them there. Frames are shown at the display's
// usual pace, so this can wait up to one presentation interval. Returns at
// once when the display is not open.
void FlushSdl2Display();

// Whether the SDL2 display's thread has SIGPIPE blocked, so that a write to
// a vanished X server fails with EPIPE instead of ending the process. False
// when the display is not open.
bool Sdl2DisplayThreadBlocksBrokenPipe();

}  // namespace brindle::platform::testing
