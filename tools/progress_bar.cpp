#include "tools/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "tools/terminal.h"

namespace brindle::exporter {
namespace {

constexpr int kMinBarWidth = 10;
constexpr auto kQuietPeriod = std::chrono::seconds(1);
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);

// "1:05", "2:03:07"; hours grow as needed.
std::string FormatDuration(uint64_t seconds) {
    char text[48];
    const uint64_t hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
    if (hours > 0) {
        std::snprintf(
            text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(hours),
            static_cast<unsigned long long>(minutes), static_cast<unsigned long long>(rest));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(minutes),
                      static_cast<unsigned long long>(rest));
    }
    return text;
}

// " 1234/s", or " --/s" before anything is done.
std::string FormatRate(uint64_t done, double seconds) {
    if (done == 0 || !(seconds > 0))
        return " --/s";
    char text[64];
    std::snprintf(text, sizeof text, " %.0f/s", static_cast<double>(done) / seconds);
    return text;
}

// " 0:12 left"; " long" beyond what 64 bits of seconds hold; nothing before
// anything is done.
std::string FormatTimeLeft(uint64_t done, uint64_t total, double seconds) {
    if (done == 0 || !(seconds > 0))
        return {};
    const double left = static_cast<double>(total - done) / (static_cast<double>(done) / seconds);
    if (!(left < 1e18))
        return " long";
    // (Appended piecewise: GCC 12 misreports "literal" + string.)
    std::string text(1, ' ');
    text += FormatDuration(static_cast<uint64_t>(std::ceil(left)));
    text += " left";
    return text;
}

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
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::fprintf(stream_, "\r%s",
                 FormatProgressLine(done, total_, seconds, TerminalColumns(stream_)).c_str());
    std::fflush(stream_);
    drawn_ = true;
    last_draw_ = now;
}

std::string FormatProgressLine(uint64_t done, uint64_t total, double seconds, int columns) {
    done = std::min(done, total);
    const size_t width = static_cast<size_t>(std::max(columns, 2) - 1);
    // Long double keeps the fraction meaningful for counts beyond 2^53.
    const long double fraction = total == 0 ? 1.0L : static_cast<long double>(done) / total;
    char percent[8], count[48];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(fraction * 100));
    std::snprintf(count, sizeof count, " %llu/%llu", static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total));
    // The fields after the bar, in the order of the line; when the line is
    // too narrow, whole fields go, the rate first, then the count, then the
    // time left; the percentage stays while it fits.
    enum Field { kPercent, kCount, kRate, kTimeLeft, kFieldCount };
    std::string fields[kFieldCount] = {percent, count, FormatRate(done, seconds),
                                       FormatTimeLeft(done, total, seconds)};
    auto joined = [&fields] {
        std::string text;
        for (const std::string& field : fields)
            text += field;
        return text;
    };
    std::string text = joined();

    std::string line;
    const size_t frame = 3;  // "[", "] "
    if (width >= text.size() + frame + kMinBarWidth) {
        const size_t bar = width - text.size() - frame;
        const size_t filled = static_cast<size_t>(fraction * bar);
        line.assign(1, '[');
        line.append(filled, '#').append(bar - filled, '.').append("] ").append(text);
    } else {
        for (const Field dropped : {kRate, kCount, kTimeLeft, kPercent}) {
            if (text.size() <= width)
                break;
            fields[dropped].clear();
            text = joined();
        }
        line = text;
    }
    line.resize(width, ' ');
    return line;
}

}  // namespace brindle::exporter
