// A small Win32 program for the browser test of message boxes (not Brindle):
// it shows a window, prints the metrics the page's frame must match, shows
// the boxes of kBoxes one after another and prints each answer, then tries
// the calls that would need a second thread. Every line goes to the
// console, where the test reads it.
#include <cstdio>

#include <kelpie/win32_api.h>

namespace {

struct Box {
    UINT type;
    const char* text;
};

// Each button set once per button, then the keyboard's cases.
constexpr Box kBoxes[] = {
    {MB_OK, "ok"},
    {MB_OKCANCEL, "ok cancel"},
    {MB_OKCANCEL, "ok cancel"},
    {MB_ABORTRETRYIGNORE, "abort retry ignore"},
    {MB_ABORTRETRYIGNORE, "abort retry ignore"},
    {MB_ABORTRETRYIGNORE, "abort retry ignore"},
    {MB_YESNOCANCEL, "yes no cancel"},
    {MB_YESNOCANCEL, "yes no cancel"},
    {MB_YESNOCANCEL, "yes no cancel"},
    {MB_YESNO, "yes no"},
    {MB_YESNO, "yes no"},
    {MB_RETRYCANCEL, "retry cancel"},
    {MB_RETRYCANCEL, "retry cancel"},
    {MB_CANCELTRYCONTINUE, "cancel try continue"},
    {MB_CANCELTRYCONTINUE, "cancel try continue"},
    {MB_CANCELTRYCONTINUE, "cancel try continue"},
    {MB_YESNO | MB_DEFBUTTON2, "yes no, the second the default"},
    {MB_OKCANCEL, "ok cancel, to escape"},
    {MB_YESNO | MB_ICONQUESTION, "yes no, where escape does nothing"},
    {MB_OK | MB_ICONERROR, "ok with the error icon, to escape"},
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND OpenWindow(HINSTANCE instance) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "MessageBoxProbe";
    if (RegisterClassExA(&windowClass) == 0)
        return nullptr;
    return CreateWindowExA(0, "MessageBoxProbe", "Message boxes", WS_VISIBLE | WS_SYSMENU, 40, 60,
                           320, 200, nullptr, nullptr, instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    HWND window = OpenWindow(instance);
    if (window == nullptr) {
        std::printf("no window: error %u\n", static_cast<unsigned>(GetLastError()));
        return 1;
    }
    std::printf("metrics screen %d x %d, frame %d, caption %d\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CYDLGFRAME),
                GetSystemMetrics(SM_CYCAPTION));
    std::fflush(stdout);
    int index = 0;
    for (const Box& box : kBoxes) {
        char caption[32];
        std::snprintf(caption, sizeof caption, "Box %d", index);
        const int answer = MessageBoxA(window, box.text, caption, box.type);
        std::printf("box %d answered %d\n", index, answer);
        std::fflush(stdout);
        ++index;
    }
    // No second thread exists: a post to another one fails as for a thread
    // that has ended, and nothing aborts.
    SetLastError(0);
    const BOOL posted = PostThreadMessageA(GetCurrentThreadId() + 1, WM_USER, 0, 0);
    std::printf("post to another thread %d, error %u\n", posted,
                static_cast<unsigned>(GetLastError()));
    DestroyWindow(window);
    return 0;
}
