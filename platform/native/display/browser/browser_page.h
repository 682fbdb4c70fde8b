// The browser display's own header: what its page script (browser_page.js,
// linked into the program with --js-library) offers the C++ side. Windows
// are known to the page by small ids of the page's own; the C++ side maps
// them to the core's.
//
// The page draws each window as a frame (a border of `frame` pixels and a
// caption of `caption` pixels with the title and a close button whose
// accessible name is "Close") around a canvas of the client size, placed so
// that the canvas's top-left corner is at the client origin, the viewport
// being the screen. Keys reach a window while its frame has the keyboard
// focus; the close button and keys become events that the C++ side takes.
//
// The three calls marked async suspend the program (Asyncify) and give the
// browser its main thread until they return.
#pragma once

#include <cstdint>

extern "C" {

// False where there is no document to draw in (a program run under Node).
int brindle_page_open(int frame, int caption);
void brindle_page_close();
void brindle_page_viewport(int* width, int* height);

void brindle_page_show(int page_id, const char* title, int x, int y, int width, int height);
void brindle_page_update(int page_id, const char* title, int x, int y, int width, int height);
void brindle_page_hide(int page_id);

// `rgba` (width x height, 4 bytes a pixel) is what the window's canvas shows
// at the next animation frame; it must stay unchanged until then. `updates`
// counts the client pixels the program has presented so far.
void brindle_page_stage(int page_id, const uint8_t* rgba, int width, int height, double updates);

// The estimated time between two animation frames, in milliseconds.
double brindle_page_frame_interval();

// One user request; false when none is waiting. kind: 0 close, 1 key down,
// 2 key up (the event kinds of the seam, in their order).
int brindle_page_take_event(int* kind, int* page_id, int* key, int* alt, int* repeat);

// Async: until the next animation frame has drawn what is staged and the
// browser has had its turn.
void brindle_page_next_frame();
// Async: until an event waits, or for `timeout_ms` (-1: no limit), drawing
// what is staged at the next animation frame meanwhile.
void brindle_page_wait(int timeout_ms);
// Async: a modal dialog with `count` buttons (ids and labels); the id of
// the button pressed. `escape_answer` 0: Escape does nothing.
int brindle_page_message_box(const char* text, const char* caption, int icon, int count,
                             const int* ids, const char* const* labels, int default_button,
                             int escape_answer);
}
