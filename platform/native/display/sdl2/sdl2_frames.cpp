// The SDL2 display's frames: the copying side of `present` on the program's
// threads, and the presentation on the display thread.
//
// Pixel lifetime: `present` copies the pixels it is given (the core calls it
// at its pace, at most once per interval per window) and the display thread
// shows the newest copy as soon as it can, from a buffer of its own, and
// shows it again when the window is exposed.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>

#include "platform/native/display/sdl2/sdl2_display.h"

namespace brindle::platform::sdl2 {
namespace {

// A copy of pixels into a slot's spare frame, begun under the lock.
struct Copy {
    uint64_t window = 0;
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    Frame frame;
};

// With the lock held: takes the slot's spare frame for a copy made now.
Copy BeginCopyLocked(Slot& slot, const uint32_t* pixels, int width, int height, int stride) {
    Copy copy;
    copy.window = slot.id;
    copy.pixels = pixels;
    copy.width = width;
    copy.height = height;
    copy.stride = stride;
    copy.frame = std::exchange(slot.spare, Frame{});
    std::vector<Frame>& pool = State().pool;
    if (copy.frame.capacity == 0 && !pool.empty()) {
        copy.frame = std::move(pool.back());
        pool.pop_back();
    }
    return copy;
}

// Copies with the lock released, then makes the copy the slot's newest
// frame and wakes the display thread to show it.
void FinishCopy(std::unique_lock<std::mutex>& lock, Copy& copy) {
    lock.unlock();
    Frame& frame = copy.frame;
    try {
        frame.Resize(copy.width, copy.height);
    } catch (const std::bad_alloc&) {
        // No memory for the copy: this frame is not shown, and no exception
        // leaves the Win32 call that presented it.
        lock.lock();
        return;
    }
    for (int y = 0; y < copy.height; ++y) {
        std::memcpy(frame.pixels.get() + static_cast<size_t>(y) * copy.width,
                    copy.pixels + static_cast<size_t>(y) * copy.stride,
                    static_cast<size_t>(copy.width) * sizeof(uint32_t));
    }
    lock.lock();
    Slot* slot = FindSlotLocked(copy.window);
    if (slot == nullptr)
        return;  // hidden meanwhile
    std::swap(slot->newest, frame);
    slot->fresh = true;
    ++slot->copies;
    slot->spare = std::move(frame);
    WakeDisplayThread();
}

// Converts the window's shown pixels into its surface and shows it.
void PresentNow(Sdl2Window& w) {
    w.pending = false;
    if (w.shown.empty())
        return;
    SDL_Surface* target = SDL_GetWindowSurface(w.window);
    if (target == nullptr)
        return;
    // The surface can lag behind a size change; copy what both hold.
    const int width = std::min(w.shown.width, target->w);
    const int height = std::min(w.shown.height, target->h);
    if (SDL_LockSurface(target) != 0)
        return;
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, w.shown.pixels.get(),
                      w.shown.width * 4, target->format->format, target->pixels, target->pitch);
    SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(w.window);
}

}  // namespace

uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void Frame::Resize(int new_width, int new_height) {
    const size_t needed = static_cast<size_t>(new_width) * static_cast<size_t>(new_height);
    if (needed > capacity) {
        pixels = std::make_unique_for_overwrite<uint32_t[]>(needed);
        capacity = needed;
    }
    width = new_width;
    height = new_height;
}

Slot* FindSlotLocked(uint64_t id) {
    for (const std::unique_ptr<Slot>& slot : State().slots) {
        if (slot->id == id)
            return slot.get();
    }
    return nullptr;
}

void PoolLocked(Frame& frame) {
    std::vector<Frame>& pool = State().pool;
    if (frame.capacity == 0 || pool.size() >= kPooledFrames)
        return;
    frame.width = frame.height = 0;
    pool.push_back(std::move(frame));
}

void CopyLocked(std::unique_lock<std::mutex>& lock, Slot& slot, const uint32_t* pixels, int width,
                int height, int stride) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    Copy copy = BeginCopyLocked(slot, pixels, width, height, stride);
    FinishCopy(lock, copy);
}

void PresentAllFresh() {
    Sdl2State& state = State();
    for (Sdl2Window& w : state.windows) {
        bool fresh = false;
        uint64_t taken = 0;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            Slot* slot = FindSlotLocked(w.id);
            if (slot != nullptr && slot->fresh) {
                std::swap(slot->newest, w.shown);
                slot->fresh = false;
                fresh = true;
                taken = slot->copies;
            }
        }
        if (!fresh && !w.pending)
            continue;
        PresentNow(w);
        if (!fresh)
            continue;
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (Slot* slot = FindSlotLocked(w.id))
                slot->shown = std::max(slot->shown, taken);
        }
        state.done.notify_all();
    }
}

bool AnyWindowExposed() {
    for (const Sdl2Window& w : State().windows) {
        if (w.pending)
            return true;
    }
    return false;
}

}  // namespace brindle::platform::sdl2
