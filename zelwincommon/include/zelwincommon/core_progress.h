#pragma once
// A progress control of the display side as the core library's progress interface, so that core
// work a window waits for (an index image, a pyramid) moves the window's bar.
#include "zelcommon/progress.h"
#include "zelwincommon/progress.h"

class ZelCtrlProgress final : public ZelProgress {
public:
    // The control stays the caller's; null shows nothing.
    explicit ZelCtrlProgress(CProgressCtrl* ctrl) : ctrl_(ctrl) {}
    void SetRange(int lower, int upper) override
    {
        if (ctrl_) ctrl_->SetRange32(lower, upper);
    }
    void SetPos(int pos) override
    {
        if (ctrl_) ctrl_->SetPos(pos);
    }

private:
    CProgressCtrl* ctrl_;
};
