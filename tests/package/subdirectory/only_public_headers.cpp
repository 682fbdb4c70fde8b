// Compiled into the consumer: through Kelpie's targets a project sees
// Kelpie's public headers and nothing else of the tree it came from.
#include <kelpie/Kelpie.h>

#if __has_include("platform/native/core/state.h") || \
                  __has_include("platform/native/testing/testing.h")
#error "Kelpie::platform exposes the implementation's own headers"
#endif
#if __has_include("texture/texture.h") || __has_include("app/BrindleApp.h")
#error "Kelpie's targets expose the program's headers"
#endif
#if __has_include("framework/KpWindow.cpp") || __has_include("kelpie/KpWindow.cpp")
#error "Kelpie::kelpie exposes its sources"
#endif
