#pragma once
// One view of an image through the scroll control: the mosaic around the window, its loading
// thread (it waits on the event, works in state 1 through the statuses 1, 2 and 4, and goes back
// to 0), and the display side's moves, each made while the loader is held.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "view_image.h"
#include "zelwincommon/scroll_ctrl.h"

namespace zelview {

class ViewMosaic {
public:
    ViewMosaic() = default;
    ~ViewMosaic();
    ViewMosaic(const ViewMosaic&) = delete;
    ViewMosaic& operator=(const ViewMosaic&) = delete;

    // mosaic 3, 5 or 0 (the smallest that fits the window). "" or the reason.
    std::string setup(ViewImage* image, int code, int kind, int width, int height, int mosaic);
    // The window's upper-left pixel at (u, v) of the zoomed picture.
    void go_to(int u, int v);
    // Moves the window by (dx, dy) pixels of the zoomed picture.
    void pan(int dx, int dy);
    int origin_u() const;
    int origin_v() const;
    int code() const { return code_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Loads every scheduled block on the calling thread (batch pictures): 1 or the first failure.
    int load_now();
    // The loading thread; changed() is called on it after each block and when a pass ends.
    void start_loader(std::function<void()> changed);
    void stop_loader();
    // The pass the loader works on (1, 2, 4), 0 when idle.
    int loading_pass() const { return pass_.load(); }
    // Whether a block the window overlaps is not loaded yet (the loader held for the look).
    bool visible_waiting();
    // True once every block of the mosaic as last scheduled has been loaded.
    bool complete() const { return complete_.load(); }

    // The window into target's bitmap at (0, 0).
    void paint(CDC* target);

    C_scroll_ctrl& control() { return ctl_; }

private:
    void schedule();
    void wake();

    ViewImage* image_ = nullptr;
    C_scroll_ctrl ctl_;
    bool ready_ = false;
    int code_ = 0;
    int width_ = 0;
    int height_ = 0;
    int first_row_ = 0;  // display block index of the mosaic's upper-left block
    int first_col_ = 0;
    CEvent event_;
    std::thread loader_;
    std::atomic<int> pass_{0};
    std::atomic<bool> complete_{false};
    std::function<void()> changed_;
};

}  // namespace zelview
