#pragma once
// The main window: menu 128 (and a View pop-up) relabelled for the system language, the four-pane status bar
// with its progress control, the placement kept in the settings store, About and Help.
#include <QMainWindow>
#include <QMap>

class CProgStatusBar;
class CQuarnelView;
class QAction;
class QMenu;
struct MenuItemResource;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    CProgStatusBar* status() const { return status_; }
    CQuarnelView* view() const { return view_; }
    // The action of a command id (also of the development commands, which the menu lacks).
    QAction* Action(int command) const { return actions_.value(command, nullptr); }

    // The help page for the system language, beside the executable.
    static QString HelpPagePath();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A node file dropped on the window is opened as one named on the command line.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenu();
    void AddMenuItem(QMenu* popup, const MenuItemResource& item);
    void OnCommand(int command);
    void StorePlacement();
    void OnHelp();
    void OnAbout();

    CProgStatusBar* status_;
    CQuarnelView* view_;
    QMap<int, QAction*> actions_;
    bool placement_stored_ = false;
};
