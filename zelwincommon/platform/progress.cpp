/*
 * Keeps a progress control's range, position and step apart from any widget. Setters that affect
 * the display end in Changed(), through which ZelProgressBarCtrl copies the state to a
 * QProgressBar.
 */
#include "zelwincommon/progress.h"

#include <algorithm>

#include <QPointer>
#include <QProgressBar>

CProgressCtrl::~CProgressCtrl() = default;

void CProgressCtrl::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // Moves the position into the new range: 50 becomes 5 when 0 to 100 turns into 0 to 5. Taking
    // min and max allows for reversed bounds, which std::clamp does not accept.
    m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
    Changed();
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CProgressCtrl::SetPos(int pos)
{
    int old = m_pos;
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    Changed();
    return old;
}

int CProgressCtrl::SetStep(int step)
{
    int old = m_step;
    m_step = step;
    return old;
}

int CProgressCtrl::StepIt()
{
    // Stepping past the end starts again at the beginning, as the Windows control does.
    int old = m_pos;
    // The wider type keeps a step near the top of int from overflowing before the comparison.
    long long next = static_cast<long long>(m_pos) + m_step;
    m_pos = next > std::max(m_lower, m_upper) ? m_lower : static_cast<int>(next);
    Changed();
    return old;
}

int CProgressCtrl::OffsetPos(int delta) { return SetPos(m_pos + delta); }

void CProgressCtrl::ShowWindow(int show)
{
    m_visible = show != SW_HIDE;
    Changed();
}

// QPointer turns null when the bar is deleted, so a control that outlives its widget just stops
// updating it.
struct ZelProgressBarCtrl::Guard {
    QPointer<QProgressBar> bar;
};

ZelProgressBarCtrl::ZelProgressBarCtrl(QProgressBar* bar) : m_bar(new Guard{bar}) {}

ZelProgressBarCtrl::~ZelProgressBarCtrl() { delete m_bar; }

void ZelProgressBarCtrl::Changed()
{
    QProgressBar* bar = m_bar->bar;
    if (!bar) return;
    // The range goes first because QProgressBar ignores a value outside its current range.
    bar->setRange(std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    bar->setValue(m_pos);
    bar->setVisible(m_visible);
}
