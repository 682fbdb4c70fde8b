// Whether an output is a terminal, and how wide it is.
#pragma once

#include <cstdio>

namespace brindle::exporter {

// True for a terminal (on Windows: a console). Windows' own _isatty also
// says so for NUL and other character devices, which take bytes happily.
bool IsTerminal(std::FILE* stream);

// The width of the terminal that `stream` shows on, or 80 if it cannot be told.
int TerminalColumns(std::FILE* stream);

}  // namespace brindle::exporter
