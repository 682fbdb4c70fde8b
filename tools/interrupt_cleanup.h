// What an interrupted export leaves behind, removed as the process ends:
// the temporaries being written and the empty directories made for the
// export. The handlers read fixed room only, without allocating.
#pragma once

#include <filesystem>
#include <vector>

namespace brindle::exporter {

// Makes SIGINT, SIGTERM (and SIGHUP where it exists) remove every temporary
// still being written before the process ends as the signal would end it.
// A signal that the process started with ignored (nohup, a background job)
// stays ignored. SIGXFSZ is ignored, so that a write past the file-size
// limit fails, with its reason, instead of ending the process. On Windows, Ctrl-Break (SIGBREAK)
// and the end of the console (its window closed, a logoff, a shutdown) remove them too.
void RemoveTemporariesOnInterrupt();

#ifdef _WIN32
// What the console handler does for a console event (CTRL_CLOSE_EVENT and
// the others), for tests: false, so that the system goes on to end the
// process.
bool RemoveLeftoversForConsoleEvent(unsigned long event);
#endif

// While an object of this class lives, an interrupt that removes the
// temporaries also removes these directories, innermost first, each only if
// it is empty by then (the system refuses to remove any other): an export
// interrupted before its first file leaves no directory of its own making.
// One list at a time; names that do not fit the fixed room an interrupt can
// read without allocating, or that the system's narrow encoding cannot
// hold, are left out with every name outside them.
class InterruptRemovesEmptyDirectories {
public:
    explicit InterruptRemovesEmptyDirectories(
        const std::vector<std::filesystem::path>& innermost_first);
    ~InterruptRemovesEmptyDirectories();
    InterruptRemovesEmptyDirectories(const InterruptRemovesEmptyDirectories&) = delete;
    InterruptRemovesEmptyDirectories& operator=(const InterruptRemovesEmptyDirectories&) = delete;
};

// Adds `name`, a temporary about to be made, to what an interrupt removes;
// it must stay valid until untracked. Returns the slot to untrack, or -1
// when every slot is taken (the file is then not removed by an interrupt).
int TrackTemporaryForInterrupt(const char* name);
void UntrackTemporary(int slot);

}  // namespace brindle::exporter
