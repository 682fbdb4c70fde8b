// Message boxes, the same for every display: what a box's MB_* type means
// (its buttons, the default one, what Escape answers), and the box written
// to stderr where no display shows one.
#include <cstdio>

#include "platform/native/core/state.h"

namespace brindle::platform {
namespace {

using Button = MessageBoxSpec::Button;
using Icon = MessageBoxSpec::Icon;

constexpr Button kOk = {IDOK, "OK"}, kCancel = {IDCANCEL, "Cancel"}, kAbort = {IDABORT, "Abort"},
                 kRetry = {IDRETRY, "Retry"}, kIgnore = {IDIGNORE, "Ignore"}, kYes = {IDYES, "Yes"},
                 kNo = {IDNO, "No"}, kTryAgain = {IDTRYAGAIN, "Try Again"},
                 kContinue = {IDCONTINUE, "Continue"};

void SetButtons(MessageBoxSpec* box, std::initializer_list<Button> buttons) {
    box->button_count = 0;
    for (const Button& button : buttons)
        box->buttons[box->button_count++] = button;
}

Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            return Icon::kError;
        case MB_ICONQUESTION:
            return Icon::kQuestion;
        case MB_ICONWARNING:
            return Icon::kWarning;
        case MB_ICONINFORMATION:
            return Icon::kInformation;
        default:
            return Icon::kNone;
    }
}

}  // namespace

MessageBoxSpec ReadMessageBoxType(unsigned type) {
    MessageBoxSpec box;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            SetButtons(&box, {kOk, kCancel});
            break;
        case MB_ABORTRETRYIGNORE:
            SetButtons(&box, {kAbort, kRetry, kIgnore});
            break;
        case MB_YESNOCANCEL:
            SetButtons(&box, {kYes, kNo, kCancel});
            break;
        case MB_YESNO:
            SetButtons(&box, {kYes, kNo});
            break;
        case MB_RETRYCANCEL:
            SetButtons(&box, {kRetry, kCancel});
            break;
        case MB_CANCELTRYCONTINUE:
            SetButtons(&box, {kCancel, kTryAgain, kContinue});
            break;
        default:
            SetButtons(&box, {kOk});
            break;
    }
    const int chosen = static_cast<int>((type & MB_DEFMASK) >> 8);
    box.default_button = chosen < box.button_count ? chosen : 0;
    // Escape is Cancel where the box has one, OK for a box with only OK, and
    // nothing otherwise.
    for (int i = 0; i < box.button_count; ++i) {
        if (box.buttons[i].id == IDCANCEL)
            box.escape_answer = IDCANCEL;
    }
    if (box.button_count == 1)
        box.escape_answer = IDOK;
    box.icon = IconOf(type);
    return box;
}

namespace native {

int ShowMessageBox(const MessageBoxSpec& box) {
    DisplayBackend display;
    bool shows_boxes = false;
    {
        std::lock_guard<std::mutex> lock(GetState().mutex);
        display = DisplayLocked();
        shows_boxes = DisplayCapabilitiesLocked().shows_boxes;
    }
    const int answer = shows_boxes ? display.message_box(box) : 0;
    if (answer != 0)
        return answer;
    // No display shows the box (this one cannot, or none could be opened):
    // the report is not lost, and the box answers as Return would.
    std::fprintf(stderr, "%s: %s\n", box.caption, box.text);
    std::fflush(stderr);
    return box.buttons[box.default_button].id;
}

}  // namespace native
}  // namespace brindle::platform
