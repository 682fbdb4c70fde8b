// A progress bar on a terminal, for exports that take a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace brindle::exporter {

// Draws the bar on `stream` once the export has run for a second, redrawing
// it at most ten times a second to the terminal's current width; never
// draws when disabled.
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, uint64_t total, bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(uint64_t done);

private:
    using Clock = std::chrono::steady_clock;

    std::FILE* stream_;
    uint64_t total_;
    bool enabled_;
    bool drawn_ = false;
    Clock::time_point start_, last_draw_;
};

// The line the bar redraws, "[#####.....]  45% 450/1000 1234/s 0:12 left",
// in at most `columns` - 1 characters (a line that reaches the last column
// wraps on many terminals) and padded with spaces to that length, so that
// it covers the previous line. The bar shrinks first, then goes; then whole
// fields go, never part of one: the rate, the count, the time left, and
// last the percentage. `seconds` is the time since the export started.
std::string FormatProgressLine(uint64_t done, uint64_t total, double seconds, int columns);

}  // namespace brindle::exporter
