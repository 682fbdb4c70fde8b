// Message queues and delivery: sending, posting, peeking, waiting,
// dispatching, keyboard translation, accelerators and message boxes.
//
// Each thread has its own queue. A message is retrieved in this order: sends
// from other threads (run at once), posted messages (the user's requests are
// posted as the display reports them), WM_QUIT once no posted message passes
// the filter, then WM_PAINT for a window that needs painting.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/native/core/pending_exception.h"
#include "platform/native/core/state.h"

namespace brindle::platform::native {
namespace {

constexpr LPARAM kAltDown = LPARAM{1} << 29;
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

bool InRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

bool ForWindow(HWND filter, HWND target) {
    if (filter == nullptr)
        return true;
    if (filter == kThreadMessagesOnly)
        return target == nullptr;
    return target != nullptr && IsSelfOrDescendantLocked(filter, target);
}

void Stamp(MSG* msg) {
    msg->time = TickCountLocked();
    msg->pt = GetState().pointer;
}

bool PassesWindowFilter(HWND filter, HWND target) {
    return ForWindow(filter, target);
}

// The first input message that passes the filter; with `remove` it is
// taken, after what it brings first (see input.cpp) has been sent. The
// display's requests among the input are carried out on the way.
bool TakeInputLocked(std::unique_lock<std::mutex>& lock, Queue& queue, MSG* out, HWND filter,
                     UINT first, UINT last, bool remove) {
    for (size_t i = 0; i < queue.input.size();) {
        MSG msg = queue.input.at(i);
        const bool request = msg.message > 0xFFFF;
        if (!request && (!ForWindow(filter, msg.hwnd) || !InRange(msg.message, first, last))) {
            ++i;
            continue;
        }
        if (!request && !remove) {
            *out = msg;
            if (IsMouseMessage(msg.message) && msg.message != WM_MOUSEWHEEL &&
                msg.message != WM_MOUSEHWHEEL)
                if (Window* window = PeekWindowLocked(msg.hwnd)) {
                    const POINT origin = ClientOriginOnScreenLocked(*window);
                    out->lParam = MAKELPARAM(static_cast<SHORT>(LOWORD(msg.lParam)) - origin.x,
                                             static_cast<SHORT>(HIWORD(msg.lParam)) - origin.y);
                }
            return true;
        }
        queue.input.erase(i);
        // Sends may change the queue: the next look starts again.
        if (!PrepareMouseMessageLocked(lock, queue, &msg)) {
            i = 0;
            continue;
        }
        TrackInputLocked(queue, msg);
        *out = msg;
        return true;
    }
    return false;
}

enum class Found { kNothing, kMessage, kQuit };

// One look at the queue; the caller holds the lock.
Found PeekLocked(std::unique_lock<std::mutex>& lock, Queue& queue, MSG* out, HWND filter,
                 UINT first, UINT last, bool remove) {
    ServeIncomingLocked(lock, queue);
    PollDisplayLocked();
    FlushDisplayLocked();
    for (size_t i = 0; i < queue.posted.size(); ++i) {
        MSG& msg = queue.posted.at(i);
        if (!ForWindow(filter, msg.hwnd) || !InRange(msg.message, first, last))
            continue;
        *out = msg;
        if (remove)
            queue.posted.erase(i);
        return Found::kMessage;
    }
    // WM_QUIT comes once no posted message passes the filter, whatever the
    // filter.
    if (queue.quit) {
        *out = {nullptr, WM_QUIT, static_cast<WPARAM>(queue.quit_code), 0, 0, {0, 0}};
        Stamp(out);
        if (remove)
            queue.quit = false;
        return Found::kQuit;
    }
    if (TakeInputLocked(lock, queue, out, filter, first, last, remove))
        return Found::kMessage;
    for (Window* window : GetState().windows) {
        if (window->thread != queue.thread || !window->needs_paint ||
            (window->style & WS_VISIBLE) == 0)
            continue;
        if (!ForWindow(filter, window->handle) || !InRange(WM_PAINT, first, last))
            continue;
        *out = {window->handle, WM_PAINT, 0, 0, 0, {0, 0}};
        Stamp(out);
        return Found::kMessage;
    }
    // A timer's WM_TIMER comes last, when nothing else waits.
    if (TakeTimerLocked(queue, out, filter, &PassesWindowFilter, first, last, remove)) {
        Stamp(out);
        return Found::kMessage;
    }
    return Found::kNothing;
}

BOOL BadPointer() {
    SetError(ERROR_NOACCESS);
    return FALSE;
}

// The US layout's punctuation: each key's character, and with Shift.
struct KeyCharacters {
    UINT key;
    char plain;
    char shifted;
};
constexpr KeyCharacters kPunctuation[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
};
// The digit keys with Shift, '0' first.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// The character a key makes on the US layout, for the keys that make one;
// 0 for none.
WPARAM CharacterOf(UINT key, bool shift) {
    if (key >= 'A' && key <= 'Z')
        return shift ? key : key - 'A' + 'a';
    if (key >= '0' && key <= '9')
        return shift ? static_cast<WPARAM>(kShiftedDigits[key - '0']) : key;
    for (const KeyCharacters& k : kPunctuation)
        if (k.key == key)
            return static_cast<unsigned char>(shift ? k.shifted : k.plain);
    switch (key) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_ESCAPE:
            return 0x1B;
        case VK_BACK:
            return 0x08;
        case VK_TAB:
            return '\t';
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DIVIDE:
            return '/';
        case VK_DECIMAL:
            return '.';
        default:
            return 0;
    }
}

bool AcceleratorMatches(const ACCEL& entry, const MSG& msg, const Queue& queue) {
    const bool alt = (msg.lParam & kAltDown) != 0;
    const bool key_message = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool char_message = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if ((entry.fVirt & FVIRTKEY) != 0) {
        if (!key_message || entry.key != msg.wParam)
            return false;
        const bool shift = (queue.key_state[VK_SHIFT] & 0x80) != 0;
        const bool control = (queue.key_state[VK_CONTROL] & 0x80) != 0;
        return shift == ((entry.fVirt & FSHIFT) != 0) &&
               control == ((entry.fVirt & FCONTROL) != 0) && alt == ((entry.fVirt & FALT) != 0);
    }
    return char_message && entry.key == msg.wParam && alt == ((entry.fVirt & FALT) != 0);
}

// A message box's own loop dispatches what the thread was sent and posted;
// a box that is only written down closes at once, so this runs over what is
// waiting now.
void ModalPass() {
    MSG msg;
    size_t waiting = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        const Queue* queue = ExistingOwnQueueLocked();
        waiting = queue != nullptr ? queue->posted.size() : 0;
    }
    for (; waiting > 0 && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); --waiting) {
        if (msg.message == WM_QUIT || msg.message == WM_PAINT)
            break;
        PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the other files.

LRESULT CallProcedure(std::unique_lock<std::mutex>& lock, HWND hwnd, UINT message, WPARAM wparam,
                      LPARAM lparam) {
    Window* window = PeekWindowLocked(hwnd);
    if (window == nullptr)
        return 0;
    // A class registered without a procedure gets the default one rather
    // than a call through null.
    WNDPROC procedure = window->procedure != nullptr ? window->procedure : DefWindowProcA;
    // The lock is held again however the procedure returns: an exception it
    // throws passes through the layer's frames, which expect the lock held.
    struct Relock {
        std::unique_lock<std::mutex>& lock;
        ~Relock() { lock.lock(); }
    };
    lock.unlock();
    Relock relock{lock};
    return procedure(hwnd, message, wparam, lparam);
}

void ServeIncomingLocked(std::unique_lock<std::mutex>& lock, Queue& queue) {
    while (!queue.incoming.empty()) {
        SentMessage* sent = queue.incoming.front();
        queue.incoming.pop_front();
        auto reply = [&](LRESULT result, DWORD error) {
            sent->result = result;
            sent->error = error;
            sent->done = true;
            sent->reply_to->wake.notify_all();
        };
        LRESULT result = 0;
        try {
            result = CallProcedure(lock, sent->hwnd, sent->message, sent->wparam, sent->lparam);
        } catch (...) {
            // The sender is not left waiting: it gets 0 and an error, and
            // the exception goes on out of this thread's call.
            reply(0, ERROR_REQUEST_ABORTED);
            throw;
        }
        reply(result, 0);
    }
}

LRESULT SendLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, UINT message, WPARAM wparam,
                   LPARAM lparam) {
    Window* window = FindWindowLocked(hwnd);
    if (window == nullptr)
        return 0;
    if (window->thread == ThisThread().id)
        return CallProcedure(lock, hwnd, message, wparam, lparam);
    // Another thread's window: its procedure runs on its thread, when that
    // thread next looks at its queue; this one serves its own sends meanwhile.
    Queue* target = QueueOfLocked(window->thread);
    if (target == nullptr)
        return 0;
    Queue* own = OwnQueueLocked();
    if (own == nullptr)
        return 0;
    SentMessage sent = {hwnd, message, wparam, lparam};
    sent.reply_to = own;
    try {
        target->incoming.push_back(&sent);
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    target->wake.notify_all();
    // `sent` lives on this stack until its reply: an exception from a send
    // served meanwhile waits for the reply before it leaves.
    PendingException pending;
    while (!sent.done) {
        pending.Run([&] { ServeIncomingLocked(lock, *own); });
        if (!sent.done && own->incoming.empty())
            own->wake.wait(lock);
    }
    pending.Rethrow();
    if (sent.error != 0)
        SetError(sent.error);
    return sent.result;
}

bool PostLocked(Queue& queue, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (queue.posted.size() >= kPostedMessageQuota) {
        SetError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    MSG msg = {hwnd, message, wparam, lparam, 0, {0, 0}};
    Stamp(&msg);
    try {
        queue.posted.push_back(msg);
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    queue.wake.notify_all();
    return true;
}

}  // namespace brindle::platform::native

using namespace brindle::platform::native;

extern "C" {

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::unique_lock<std::mutex> lock(GetState().mutex);
    return SendLocked(lock, hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (hWnd == nullptr) {
        Queue* own = OwnQueueLocked();
        return own != nullptr && PostLocked(*own, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
    }
    Window* window = FindWindowLocked(hWnd);
    if (window == nullptr)
        return FALSE;
    Queue* queue = QueueOfLocked(window->thread);
    if (queue == nullptr) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);  // its thread has ended
        return FALSE;
    }
    return PostLocked(*queue, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    if (idThread == ThisThread().id) {
        Queue* own = OwnQueueLocked();
        return own != nullptr && PostLocked(*own, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
    }
    Queue* queue = QueueOfLocked(idThread);
    if (queue == nullptr) {
        SetError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return PostLocked(*queue, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

void WINAPI PostQuitMessage(int nExitCode) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Queue* queue = OwnQueueLocked();
    if (queue == nullptr)
        return;
    queue->quit = true;
    queue->quit_code = nExitCode;
    queue->wake.notify_all();
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
    if (TakeFault(Call::kPeekMessageA))
        return FALSE;
    if (lpMsg == nullptr)
        return BadPointer();
    Found found = Found::kNothing;
    {
        std::unique_lock<std::mutex> lock(GetState().mutex);
        if (hWnd != nullptr && hWnd != kThreadMessagesOnly && FindWindowLocked(hWnd) == nullptr)
            return FALSE;
        Queue* queue = OwnQueueLocked();
        if (queue == nullptr)
            return FALSE;
        found = PeekLocked(lock, *queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax,
                           (wRemoveMsg & PM_REMOVE) != 0);
    }
    Notify(Call::kPeekMessageA);
    return found != Found::kNothing ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
    if (TakeFault(Call::kGetMessageA))
        return -1;
    if (lpMsg == nullptr) {
        SetError(ERROR_NOACCESS);
        return -1;
    }
    Found found = Found::kNothing;
    {
        std::unique_lock<std::mutex> lock(GetState().mutex);
        if (hWnd != nullptr && hWnd != kThreadMessagesOnly && FindWindowLocked(hWnd) == nullptr)
            return -1;
        Queue* queue = OwnQueueLocked();
        if (queue == nullptr)
            return -1;
        for (;;) {
            found = PeekLocked(lock, *queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true);
            if (found != Found::kNothing)
                break;
            // Posts, sends, the user's requests and paints all wake the
            // queue; a timer's time ends the wait.
            WaitForQueueLocked(lock, *queue, MsUntilNextTimerLocked(*queue));
        }
    }
    Notify(Call::kGetMessageA);
    // Any WM_QUIT ends a message loop, PostQuitMessage's or a posted one.
    return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
    if (lpMsg == nullptr)
        return FALSE;
    const UINT message = lpMsg->message;
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN &&
        message != WM_SYSKEYUP)
        return FALSE;
    if (message == WM_KEYUP || message == WM_SYSKEYUP)
        return TRUE;
    std::lock_guard<std::mutex> lock(GetState().mutex);
    Queue* queue = OwnQueueLocked();
    if (queue == nullptr)
        return FALSE;
    const WPARAM character =
        CharacterOf(static_cast<UINT>(lpMsg->wParam), (queue->key_state[VK_SHIFT] & 0x80) != 0);
    if (character != 0) {
        // The character comes next, ahead of everything already posted.
        MSG made = {
            lpMsg->hwnd,
            message == WM_KEYDOWN ? static_cast<UINT>(WM_CHAR) : static_cast<UINT>(WM_SYSCHAR),
            character,
            lpMsg->lParam,
            0,
            {0, 0}};
        Stamp(&made);
        try {
            queue->posted.push_front(made);
        } catch (const std::bad_alloc&) {
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
    if (TakeFault(Call::kDispatchMessageA))
        return 0;
    if (lpMsg == nullptr) {
        SetError(ERROR_NOACCESS);
        return 0;
    }
    // A WM_TIMER of a timer with a procedure calls the procedure instead
    // of the window's; the procedure must be a live timer's, so a posted
    // WM_TIMER cannot make the layer call an arbitrary address.
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0) {
        TIMERPROC procedure = nullptr;
        {
            std::lock_guard<std::mutex> lock(GetState().mutex);
            if (const Queue* queue = ExistingOwnQueueLocked())
                procedure = TimerProcedureLocked(*queue, lpMsg->hwnd, lpMsg->wParam, lpMsg->lParam);
        }
        if (procedure != nullptr) {
            procedure(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
            Notify(Call::kDispatchMessageA);
            return 0;
        }
    }
    if (lpMsg->hwnd == nullptr)
        return 0;  // a thread message has no procedure
    LRESULT result = 0;
    {
        std::unique_lock<std::mutex> lock(GetState().mutex);
        Window* window = FindWindowLocked(lpMsg->hwnd);
        if (window == nullptr)
            return 0;
        if (window->thread != ThisThread().id) {
            SetError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
        result = CallProcedure(lock, lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    }
    Notify(Call::kDispatchMessageA);
    return result;
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel) {
    if (TakeFault(Call::kCreateAcceleratorTableA))
        return nullptr;
    // Windows documents 1 .. 32767 entries.
    constexpr int kMaxAccelerators = 32767;
    if (paccel == nullptr || cAccel <= 0 || cAccel > kMaxAccelerators) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    uintptr_t handle = 0;
    try {
        auto table = std::make_unique<AcceleratorTable>();
        table->entries.assign(paccel, paccel + cAccel);
        std::lock_guard<std::mutex> lock(GetState().mutex);
        handle = GetState().handles.Add(Kind::kAccelerator, std::move(table));
    } catch (const std::bad_alloc&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (handle == 0) {
        SetError(ERROR_NOT_ENOUGH_QUOTA);
        return nullptr;
    }
    Notify(Call::kCreateAcceleratorTableA);
    return AsHandle<HACCEL>(handle);
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel) {
    std::lock_guard<std::mutex> lock(GetState().mutex);
    State& state = GetState();
    if (state.handles.Find(HandleValue(hAccel), Kind::kAccelerator) == nullptr) {
        SetError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    state.handles.Remove(HandleValue(hAccel));
    return TRUE;
}

int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    WORD command = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        if (FindWindowLocked(hWnd) == nullptr)
            return 0;
        auto* table = static_cast<AcceleratorTable*>(
            GetState().handles.Find(HandleValue(hAccTable), Kind::kAccelerator));
        if (table == nullptr) {
            SetError(ERROR_INVALID_ACCEL_HANDLE);
            return 0;
        }
        if (lpMsg == nullptr) {
            SetError(ERROR_NOACCESS);
            return 0;
        }
        const Queue* queue = OwnQueueLocked();
        if (queue == nullptr)
            return 0;
        const ACCEL* match = nullptr;
        for (const ACCEL& entry : table->entries)
            if (AcceleratorMatches(entry, *lpMsg, *queue)) {
                match = &entry;
                break;
            }
        if (match == nullptr)
            return 0;
        command = match->cmd;
    }
    // 1 in the high word: the command comes from an accelerator.
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    if (TakeFault(Call::kMessageBoxA))
        return 0;
    if ((uType & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
        SetError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    brindle::platform::MessageBoxSpec box = brindle::platform::ReadMessageBoxType(uType);
    box.text = lpText != nullptr ? lpText : "";
    box.caption = lpCaption != nullptr ? lpCaption : "Error";
    int forced = 0;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        if (hWnd != nullptr && FindWindowLocked(hWnd) == nullptr)
            return 0;
        AnswerMessageBoxLocked(hWnd, box.text, box.caption, uType, &forced);
    }
    ModalPass();
    int answer = ShowMessageBox(box);
    if (forced != 0)
        answer = forced;
    Notify(Call::kMessageBoxA);
    return answer;
}

}  // extern "C"
