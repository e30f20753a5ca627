#include "prog_status_bar.h"

#include <QEvent>

CProgStatusBar::CProgStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName("statusBar59393");
    setSizeGripEnabled(false);
    area_ = new QWidget(this);
    for (int i = 0; i < kPanes; ++i) {
        panes_[i] = new QLabel(area_);
        // The name the display library's status-bar message looks for in pane 0.
        panes_[i]->setObjectName(QString("zel_pane_%1").arg(i));
        panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panes_[i]->setTextFormat(Qt::PlainText);
    }
    progress_ = new QProgressBar(area_);
    progress_->setObjectName("progress");
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->hide();
    area_->setMinimumHeight(panes_[0]->sizeHint().height());
    area_->installEventFilter(this);
    addWidget(area_, 1);
}

bool CProgStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize) PlacePanes();
    return QStatusBar::eventFilter(watched, event);
}

void CProgStatusBar::PlacePanes()
{
    // Each pane takes a quarter of the width; the progress control covers its pane.
    const int w = area_->width() / kPanes, h = area_->height();
    for (int i = 0; i < kPanes; ++i) panes_[i]->setGeometry(i * w, 0, w, h);
    if (progress_pane_ >= 0 && progress_pane_ < kPanes) progress_->setGeometry(panes_[progress_pane_]->geometry());
}

int CProgStatusBar::SetProgressPane(int pane)
{
    const int previous = progress_pane_;
    progress_pane_ = (pane >= 0 && pane < kPanes) ? pane : -1;
    if (progress_pane_ < 0) {
        progress_->hide();
    } else {
        PlacePanes();
        progress_->show();
        progress_->raise();
    }
    return previous;
}

void CProgStatusBar::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= kPanes) return;
    panes_[pane]->setText(text);
    panes_[pane]->setToolTip(text);  // a quarter of the bar may not hold the whole text
}

QString CProgStatusBar::PaneText(int pane) const
{
    return (pane >= 0 && pane < kPanes) ? panes_[pane]->text() : QString();
}

void CProgStatusBar::SetRange(int lo, int hi)
{
    // An empty range would turn the bar into a busy indicator.
    progress_->setRange(lo, hi > lo ? hi : lo + 1);
}

void CProgStatusBar::SetPos(int pos) { progress_->setValue(pos); }

void CProgStatusBar::UpdateNow() { repaint(); }
