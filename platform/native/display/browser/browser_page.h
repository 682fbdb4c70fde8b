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
// focus; the pointer while it is over the canvas (or a button held there);
// the close button, keys, the pointer and the focus become events that the
// C++ side takes.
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
// at the next animation frame; it must stay where it is until then. Null
// takes back what was staged.
void brindle_page_stage(int page_id, const uint8_t* rgba, int width, int height);

// The cursor over the windows' canvases, a CSS cursor name ("none" hides it).
void brindle_page_set_cursor(const char* css_cursor);

// The estimated time between two animation frames, in milliseconds.
double brindle_page_frame_interval();

// One user request into `fields` (kPageEventFields values, in the order of
// PageEventField); false when none is waiting.
enum PageEventField {
    kPageEventKind,  // PageEventKind
    kPageEventWindow,
    kPageEventKey,  // Win32 virtual-key code
    kPageEventAlt,
    kPageEventRepeat,
    kPageEventExtended,
    kPageEventX,  // client pixels
    kPageEventY,
    kPageEventButton,  // 0 left, 1 middle, 2 right (the DOM's numbering)
    kPageEventDelta,   // wheel: 120 a notch, up and right positive
    kPageEventHorizontal,
    kPageEventFields
};
enum PageEventKind {
    kPageClose,
    kPageKeyDown,
    kPageKeyUp,
    kPagePointerMove,
    kPageButtonDown,
    kPageButtonUp,
    kPageWheel,
    kPageFocus,
    kPageBlur,
};
int brindle_page_take_event(int32_t* fields);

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
