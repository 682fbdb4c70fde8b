// A progress bar on a terminal, for exports that take a while.
//
// Classes and functions in this file: ProgressBar, FormatProgressLine,
// IsTerminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace brindle::exporter {

// Draws the bar on `stream` once the export has run for a second, redrawing
// it at most ten times a second; never draws when disabled.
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

// "[#########...........]  45% 450/1000": the line the bar redraws.
std::string FormatProgressLine(uint64_t done, uint64_t total);

bool IsTerminal(std::FILE* stream);

}  // namespace brindle::exporter
