/*
 * Keeps one progress line up to date in place. stage(), range() and position() only store values;
 * draw() turns them into a percentage and writes, and clear() erases what was drawn.
 */
#include "zelcli/progress_line.h"

#include <unistd.h>

#include <algorithm>

namespace zelcli {

ProgressLine::ProgressLine() : ProgressLine(stderr, isatty(STDERR_FILENO) == 1) {}

ProgressLine::ProgressLine(std::FILE* out, bool shown) : out_(out), shown_(shown) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::stage(std::string_view text)
{
    if (text == stage_) return;
    stage_ = text;
    stage_changed_ = true;
}

void ProgressLine::range(long long lo, long long hi)
{
    lo_ = lo;
    hi_ = hi;
}

void ProgressLine::position(long long pos) { pos_ = pos; }

void ProgressLine::draw(bool force)
{
    if (!shown_ || stage_.empty()) return;
    const long long span = hi_ - lo_;
    const double share = span > 0 ? static_cast<double>(pos_ - lo_) * 100.0 / static_cast<double>(span) : 0.0;
    // The cast drops the fraction, so 99.9 still shows 99 and 100 appears only at the end.
    const int percent = static_cast<int>(std::clamp(share, 0.0, 100.0));
    // After clear() an unchanged stage and figure come back only with force.
    if (!force && !stage_changed_ && percent == drawn_percent_) return;
    stage_changed_ = false;
    drawn_percent_ = percent;
    std::fprintf(out_, "\r%-20s %3d%%", stage_.c_str(), percent);
    std::fflush(out_);
    open_ = true;
}

void ProgressLine::clear()
{
    if (!open_) return;
    std::fputs("\r\033[K", out_);
    std::fflush(out_);
    open_ = false;
}

}  // namespace zelcli
