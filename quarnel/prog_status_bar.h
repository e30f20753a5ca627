#pragma once
// The status bar: four panes of equal width, the progress control hosted in one of them.
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

class CProgStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPanes = 4;

    explicit CProgStatusBar(QWidget* parent = nullptr);

    // Moves the progress control into pane index (shows it) or hides it for -1; returns the
    // previous pane index.
    int SetProgressPane(int pane);
    int ProgressPane() const { return progress_pane_; }

    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    void SetRange(int lo, int hi);
    void SetPos(int pos);
    QProgressBar* Progress() const { return progress_; }
    // Repaints the bar now, without waiting for the event loop.
    void UpdateNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePanes();
    QWidget* area_;
    QLabel* panes_[kPanes];
    QProgressBar* progress_;
    int progress_pane_ = -1;
};
