#include "tools/progress_bar.h"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace brindle::exporter {
namespace {

constexpr int kBarWidth = 40;
constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);

}  // namespace

ProgressBar::ProgressBar(std::FILE* stream, uint64_t total, bool enabled)
    : stream_(stream), total_(total), enabled_(enabled), start_(Clock::now()) {}

ProgressBar::~ProgressBar() {
    if (drawn_) {
        std::fprintf(stream_, "\n");
        std::fflush(stream_);
    }
}

void ProgressBar::Update(uint64_t done) {
    if (!enabled_)
        return;
    const Clock::time_point now = Clock::now();
    const bool finished = done >= total_;
    if (!drawn_ && (finished || now - start_ < kQuietPeriod))
        return;
    if (drawn_ && !finished && now - last_draw_ < kRedrawPeriod)
        return;
    std::fprintf(stream_, "\r%s", FormatProgressLine(done, total_).c_str());
    std::fflush(stream_);
    drawn_ = true;
    last_draw_ = now;
}

std::string FormatProgressLine(uint64_t done, uint64_t total) {
    done = std::min(done, total);
    // Long double keeps the fraction meaningful for counts beyond 2^53.
    const long double fraction = total == 0 ? 1.0L : static_cast<long double>(done) / total;
    const int filled = static_cast<int>(fraction * kBarWidth);
    const int percent = static_cast<int>(fraction * 100);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "] %3d%% %llu/%llu", percent,
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
    std::string line = "[";
    line.append(filled, '#').append(kBarWidth - filled, '.').append(numbers);
    return line;
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

}  // namespace brindle::exporter
