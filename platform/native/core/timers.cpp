// Timers (SetTimer, KillTimer) and Sleep.
//
// A timer belongs to the thread that made it, of a window of that thread or
// of the thread itself. Its WM_TIMER is not posted: like WM_PAINT it is
// made when the thread looks at its queue and nothing else waits, so a
// thread that falls behind gets one WM_TIMER, never a backlog. Retrieving it
// starts the timer's next period. A thread blocked in GetMessageA sleeps
// until its next timer is due, and no longer.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

UINT ClampedElapse(UINT elapse) {
    return std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
}

Timer* FindTimerLocked(Queue& queue, HWND hwnd, UINT_PTR id) {
    for (Timer& timer : queue.timers)
        if (timer.hwnd == hwnd && timer.id == id)
            return &timer;
    return nullptr;
}

// A thread timer's id: one no timer of the thread has, never 0.
UINT_PTR NewThreadTimerIdLocked(Queue& queue) {
    for (;;) {
        const UINT_PTR id = queue.next_timer_id++;
        if (id != 0 && FindTimerLocked(queue, nullptr, id) == nullptr)
            return id;
    }
}

}  // namespace

DWORD TickCountLocked() {
    DWORD fake = 0;
    return FakeMillisecondsLocked(&fake) ? fake : static_cast<DWORD>(MonotonicMilliseconds());
}

bool TakeTimerLocked(Queue& queue, MSG* out, HWND filter_window, bool (*passes)(HWND, HWND),
                     UINT first, UINT last, bool remove) {
    if (queue.timers.empty())
        return false;
    if (!(first == 0 && last == 0) && (WM_TIMER < first || WM_TIMER > last))
        return false;
    const DWORD now = TickCountLocked();
    for (Timer& timer : queue.timers) {
        // Differences on the 32-bit tick clock, so its wrap does no harm.
        if (static_cast<int32_t>(now - static_cast<DWORD>(timer.due)) < 0)
            continue;
        if (!passes(filter_window, timer.hwnd))
            continue;
        *out = {timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure),
                0,          {0, 0}};
        if (remove) {
            // The next period starts now; ticks missed meanwhile are not owed.
            timer.due = static_cast<DWORD>(now + timer.elapse);
        }
        return true;
    }
    return false;
}

int64_t MsUntilNextTimerLocked(const Queue& queue) {
    DWORD fake = 0;
    if (queue.timers.empty() || FakeMillisecondsLocked(&fake))
        return -1;  // the fake clock moves only when a test moves it
    const DWORD now = TickCountLocked();
    int64_t soonest = -1;
    for (const Timer& timer : queue.timers) {
        const int64_t left =
            std::max<int64_t>(0, static_cast<int32_t>(static_cast<DWORD>(timer.due) - now));
        soonest = soonest < 0 ? left : std::min(soonest, left);
    }
    return soonest;
}

TIMERPROC TimerProcedureLocked(const Queue& queue, HWND hwnd, UINT_PTR id, LPARAM lparam) {
    for (const Timer& timer : queue.timers)
        if (timer.hwnd == hwnd && timer.id == id &&
            reinterpret_cast<LPARAM>(timer.procedure) == lparam)
            return timer.procedure;
    return nullptr;
}

void KillWindowTimersLocked(HWND hwnd, DWORD thread) {
    if (Queue* queue = QueueOfLocked(thread))
        std::erase_if(queue->timers, [&](const Timer& timer) { return timer.hwnd == hwnd; });
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (hWnd != nullptr) {
        Window* window = FindWindowLocked(hWnd);
        if (window == nullptr)
            return 0;
        // A window's timers are its own thread's.
        if (window->thread != ThisThread().id) {
            SetError(ERROR_ACCESS_DENIED);
            return 0;
        }
    }
    Queue* queue = OwnQueueLocked();
    if (queue == nullptr)
        return 0;
    const UINT elapse = ClampedElapse(uElapse);
    const DWORD due = static_cast<DWORD>(TickCountLocked() + elapse);
    UINT_PTR id = nIDEvent;
    Timer* timer = FindTimerLocked(*queue, hWnd, id);
    if (hWnd == nullptr && timer == nullptr)
        id = NewThreadTimerIdLocked(*queue);
    if (timer != nullptr) {
        // The same timer again: replaced, and its period starts afresh.
        timer->elapse = elapse;
        timer->procedure = lpTimerFunc;
        timer->due = due;
    } else {
        try {
            queue->timers.push_back({hWnd, id, elapse, lpTimerFunc, due});
        } catch (const std::bad_alloc&) {
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
    }
    // A GetMessageA already waiting looks again, for the new time.
    queue->wake.notify_all();
    // A window's timer answers its own id, or 1 for id 0, which is nonzero all the same.
    if (hWnd != nullptr)
        return id != 0 ? id : 1;
    return id;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (hWnd != nullptr) {
        Window* window = FindWindowLocked(hWnd);
        if (window == nullptr)
            return FALSE;
        if (window->thread != ThisThread().id) {
            SetError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    Queue* queue = ExistingOwnQueueLocked();
    const size_t removed =
        queue == nullptr ? 0 : std::erase_if(queue->timers, [&](const Timer& timer) {
            return timer.hwnd == hWnd && timer.id == uIDEvent;
        });
    if (removed == 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    constexpr DWORD kInfinite = 0xFFFFFFFF;
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (dwMilliseconds == kInfinite) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

}  // extern "C"
