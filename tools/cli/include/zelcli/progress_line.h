#pragma once
// The programs' progress line: "STAGE  42%" rewritten in place on standard error while work
// runs. It is shown only when standard error is a terminal, so logs and pipes stay clean.
#include <cstdio>
#include <string>
#include <string_view>

namespace zelcli {

class ProgressLine {
public:
    // Shown when standard error is a terminal.
    ProgressLine();
    // Shown on out when shown is true (tests, or a caller with its own rule).
    ProgressLine(std::FILE* out, bool shown);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return shown_; }
    // What the line says before the figure; a line without a stage is not drawn.
    void stage(std::string_view text);
    void range(long long lo, long long hi);
    void position(long long pos);
    // Draws the line when its stage or whole per cent changed since it was drawn (force: always).
    void draw(bool force = false);
    // Takes the line off the terminal, before other output or at the end.
    void clear();

private:
    std::FILE* out_;
    bool shown_;
    bool open_ = false;
    bool stage_changed_ = false;
    std::string stage_;
    long long lo_ = 0, hi_ = 0, pos_ = 0;
    int drawn_percent_ = -1;
};

}  // namespace zelcli
