// The one State, the per-thread values, the message ring, lookups, faults
// and observers.
#include <cstring>

#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

// Windows' thread ids are multiples of four; ours follow suit.
std::atomic<DWORD> next_thread_id{0x100};

void AddStock(State& state, std::vector<std::pair<WORD, uintptr_t>>* list, Kind kind,
              std::initializer_list<WORD> ids) {
    for (WORD id : ids)
        list->emplace_back(id, state.handles.Add(kind, std::make_unique<StockObject>()));
}

}  // namespace

// ---------------------------------------------------------------------------
// MessageRing.

void MessageRing::Grow() {
    std::vector<MSG> bigger(slots_.empty() ? 64 : slots_.size() * 2);
    for (size_t i = 0; i < count_; ++i)
        bigger[i] = at(i);
    slots_.swap(bigger);
    head_ = 0;
}

void MessageRing::push_back(const MSG& msg) {
    if (count_ == slots_.size())
        Grow();
    slots_[(head_ + count_) % slots_.size()] = msg;
    ++count_;
}

void MessageRing::push_front(const MSG& msg) {
    if (count_ == slots_.size())
        Grow();
    head_ = (head_ + slots_.size() - 1) % slots_.size();
    slots_[head_] = msg;
    ++count_;
}

void MessageRing::erase(size_t i) {
    for (size_t j = i; j + 1 < count_; ++j)
        at(j) = at(j + 1);
    --count_;
}

// ---------------------------------------------------------------------------
// Threads.

ThreadState::ThreadState() : id(next_thread_id.fetch_add(4)) {}

ThreadState::~ThreadState() {
    if (!queue)
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.queues.erase(id);
    // The thread's windows end with it, without messages: there is no one
    // left to run their procedures.
    for (size_t i = state.windows.size(); i-- > 0;)
        if (i < state.windows.size() && state.windows[i]->thread == id)
            FreeWindowLocked(*state.windows[i]);
    // Senders still waiting on this thread get 0, as when a window's thread ends.
    for (SentMessage* sent : queue->incoming) {
        sent->done = true;
        if (sent->reply_to != nullptr)
            sent->reply_to->wake.notify_all();
    }
}

ThreadState& ThisThread() {
    thread_local ThreadState thread;
    return thread;
}

Queue* OwnQueueLocked() {
    ThreadState& thread = ThisThread();
    if (thread.queue)
        return thread.queue.get();
    try {
        auto made = std::make_unique<Queue>();
        made->thread = thread.id;
        GetState().queues[thread.id] = made.get();
        thread.queue = std::move(made);
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return thread.queue.get();
}

Queue* ExistingOwnQueueLocked() {
    return ThisThread().queue.get();
}

Queue* QueueOfLocked(DWORD thread) {
    State& state = GetState();
    auto found = state.queues.find(thread);
    return found == state.queues.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------------------
// State.

State::State() {
    auto stock = std::make_unique<Bitmap>();
    stock->width = stock->height = 1;
    stock->bits_per_pixel = 1;
    stock->pixels.assign(1, 0);
    stock->stock = true;
    stock_bitmap = handles.Add(Kind::kBitmap, std::move(stock));
    // WHITE_BRUSH .. NULL_BRUSH.
    const uint32_t brush_colors[] = {0x00FFFFFF, 0x00C0C0C0, 0x00808080, 0x00404040, 0, 0};
    for (size_t i = 0; i < stock_brushes.size(); ++i) {
        auto brush = std::make_unique<Brush>();
        brush->color = brush_colors[i];
        brush->hollow = i == NULL_BRUSH;
        brush->stock = true;
        stock_brushes[i] = handles.Add(Kind::kBrush, std::move(brush));
    }
    // IDI_APPLICATION .. IDI_WINLOGO; IDC_ARROW .. IDC_HELP.
    AddStock(*this, &stock_icons, Kind::kIcon, {32512, 32513, 32514, 32515, 32516, 32517});
    AddStock(*this, &stock_cursors, Kind::kCursor,
             {32512, 32513, 32514, 32515, 32516, 32642, 32643, 32644, 32645, 32646, 32648, 32649,
              32650, 32651});
}

State& GetState() {
    // Never destroyed: threads that end after main still find it.
    static State* state = new State;
    return *state;
}

void SetError(DWORD error) {
    ThisThread().last_error = error;
}

// ---------------------------------------------------------------------------
// Lookups.

Window* PeekWindowLocked(HWND hwnd) {
    return static_cast<Window*>(GetState().handles.Find(HandleValue(hwnd), Kind::kWindow));
}

Window* FindWindowLocked(HWND hwnd) {
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr)
        SetError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

Dc* FindDcLocked(HDC hdc) {
    auto* dc = static_cast<Dc*>(GetState().handles.Find(HandleValue(hdc), Kind::kDc));
    if (dc == nullptr)
        SetError(ERROR_INVALID_HANDLE);
    return dc;
}

Bitmap* FindBitmapLocked(uintptr_t handle) {
    auto* bitmap = static_cast<Bitmap*>(GetState().handles.Find(handle, Kind::kBitmap));
    if (bitmap == nullptr)
        SetError(ERROR_INVALID_HANDLE);
    return bitmap;
}

}  // namespace brindle::platform::native
