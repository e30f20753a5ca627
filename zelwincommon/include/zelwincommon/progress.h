#pragma once
// The progress control of our layer: range, position and step as the drawing functions set
// them. The base class only keeps the numbers; ZelProgressBarCtrl shows them in a Qt progress
// bar. (The programs' terminal progress line is the command-line toolkit's.)

#include "zelwincommon/export.h"

class QProgressBar;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

class ZELWINCOMMON_API CProgressCtrl {
public:
    CProgressCtrl() = default;
    CProgressCtrl(const CProgressCtrl&) = delete;
    CProgressCtrl& operator=(const CProgressCtrl&) = delete;
    virtual ~CProgressCtrl();

    void SetRange(int lower, int upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Positions are clamped to the range; both return the previous position.
    int SetPos(int pos);
    int GetPos() const { return m_pos; }
    int SetStep(int step);
    int StepIt();
    int OffsetPos(int delta);
    void ShowWindow(int show);
    bool IsWindowVisible() const { return m_visible; }

protected:
    // Called after every change.
    virtual void Changed() {}

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 10;
    bool m_visible = false;
};

class ZELWINCOMMON_API ZelProgressBarCtrl : public CProgressCtrl {
public:
    explicit ZelProgressBarCtrl(QProgressBar* bar);
    ~ZelProgressBarCtrl() override;

protected:
    void Changed() override;

private:
    struct Guard;
    Guard* m_bar;
};
