// A program may define LeakSanitizer's suppression hook itself. The platform
// library (with every display backend it was built with) must leave the hook
// to the program, or the program would not link: that this probe links and
// runs is the test.
#include "platform/native/display/display.h"

extern "C" const char* __lsan_default_suppressions() {
    return "";
}

int main() {
    // Uses the registry, which names every backend, so their object files
    // are linked in.
    return brindle::platform::Displays().empty() ? 1 : 0;
}
