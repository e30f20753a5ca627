/*
 * Builds the workbench's main window around one central view and a status bar, and turns menu
 * choices, dropped files and window events into calls on that view. Menu tables become actions
 * whose ids all arrive at one command switch. The view's busy state gates drops and closing, so a
 * running job is not interrupted by them. Window placement is read at construction and written
 * back once, on close or destruction.
 */
#include "main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "about_dialog.h"
#include "library_deps.h"
#include "menu_resources.h"
#include "prog_status_bar.h"
#include "quarnel_settings.h"
#include "quarnel_view.h"
#include "scene.h"

CMainFrame::CMainFrame()
{
    setObjectName("mainFrame");
    setWindowTitle(kApplicationTitle);
    setAcceptDrops(true);
    // The status bar has to exist before the view, which takes it as a constructor argument.
    status_ = new CProgStatusBar(this);
    setStatusBar(status_);
    view_ = new CQuarnelView(status_, this);
    setCentralWidget(view_);
    // The title names the node file shown, as "site.nod - Quarnel".
    connect(view_, &CQuarnelView::nodeFileShown, this,
            [this](const QString& path) { setWindowTitle(QFileInfo(path).fileName() + " - " + kApplicationTitle); });
    BuildMenu();
    status_->SetProgressPane(3);

    const quarnel_settings::Placement p = quarnel_settings::LoadPlacement();
    move(p.left, p.top);
    // Keeps a stored size that is tiny or zero from producing an unusable window.
    resize(std::max(p.width, 100), std::max(p.height, 100));
    view_->setFocus();
}

// Covers a frame destroyed without a close event; after a normal close the stored flag makes this
// a no-op.
CMainFrame::~CMainFrame() { StorePlacement(); }

// Command 0 marks a separator. Other items are registered in actions_ by id, which BuildMenu
// relies on afterwards.
void CMainFrame::AddMenuItem(QMenu* popup, const MenuItemResource& item)
{
    if (item.command == 0) {
        popup->addSeparator();
        return;
    }
    QAction* a = popup->addAction(QString::fromUtf8(item.resource));
    a->setObjectName(QString("command%1").arg(item.command));
    a->setData(item.command);
    // The call receives the popup and the id rather than the action, so the id is attached to the
    // action first.
    if (item.japanese) bSetMenuLabel(popup, item.command, item.japanese, item.english);
    // Copied so that the lambda holds the number itself and not a reference to the table item.
    const int command = item.command;
    connect(a, &QAction::triggered, this, [this, command] { OnCommand(command); });
    actions_.insert(command, a);
}

void CMainFrame::BuildMenu()
{
    // Menu 128's three pop-ups, with the View pop-up before Help.
    QMenu* popups[4];
    for (int i = 0; i < 3; ++i) popups[i] = menuBar()->addMenu(kPopupTitles[i]);
    popups[3] = new QMenu(kViewPopupTitle, this);
    // The View popup is index 3 though it sits before Help: item.popup in the tables follows this
    // array, not the order on screen.
    menuBar()->insertMenu(popups[2]->menuAction(), popups[3]);
    popups[0]->setObjectName("menuTerrain");
    popups[1]->setObjectName("menuDraw");
    popups[2]->setObjectName("menuHelp");
    popups[3]->setObjectName("menuView");
    for (const MenuItemResource& item : kMenu128) AddMenuItem(popups[item.popup], item);
    for (const MenuItemResource& item : kViewMenu) AddMenuItem(popups[item.popup], item);
    // These lookups need the actions that the two loops above have registered.
    actions_[ID_DISPLAY_MONITOR]->setCheckable(true);
    actions_[ID_VIEW_FIT]->setShortcut(Qt::Key_Home);
    // The development commands stay handled but leave the menu.
    for (int command : kDevelopmentCommands) {
        QAction* a = actions_[command];
        // Removing an action from the popup does not delete it; adding it to the frame keeps it
        // attached to the window. The removal addresses popup 0, so these commands must belong
        // there.
        popups[0]->removeAction(a);
        addAction(a);
    }
}

void CMainFrame::OnCommand(int command)
{
    switch (command) {
        case ID_CONSTRUCT_TIN:
            view_->OnConstruct(false);
            break;
        case ID_CONSTRUCT_TIN_CONVEX:
            view_->OnConstruct(true);
            break;
        case ID_DISPLAY_MONITOR:
            view_->OnToggleMonitor();
            // Qt has already flipped the check mark by itself; this sets it to what the view
            // reports. setChecked does not emit triggered, so the command is not run again.
            actions_[ID_DISPLAY_MONITOR]->setChecked(view_->monitor());
            break;
        case ID_APP_EXIT:
            // Goes through closeEvent, so a busy view can refuse the exit.
            close();
            break;
        case ID_DRAW_2D_NODES:
            view_->OnDraw(STYLE_2D_NODES);
            break;
        case ID_DRAW_2D_LINES:
            view_->OnDraw(STYLE_2D_LINES);
            break;
        case ID_DRAW_3D_NODES:
            view_->OnDraw(STYLE_3D_NODES);
            break;
        case ID_DRAW_3D_LINES:
            view_->OnDraw(STYLE_3D_LINES);
            break;
        case ID_DRAW_3D_FACETS:
            view_->OnDraw(STYLE_3D_FACETS);
            break;
        case ID_GENERATE_RANDOM_SAMPLE:
            view_->OnGenerateRandomSample();
            break;
        case ID_GENERATE_OSKEL_SAMPLE:
            view_->OnGenerateOskelSample();
            break;
        case ID_DERURIRA_TEST:
            view_->OnSoakTest();
            break;
        case ID_POLYGON_TRIANGULATION:
            view_->OnPolygonTriangulation();
            break;
        case ID_HELP_QUARNEL:
            OnHelp();
            break;
        case ID_APP_ABOUT:
            OnAbout();
            break;
        case ID_VIEW_FIT:
            view_->OnFitToView();
            break;
        case ID_VIEW_SAVE_PICTURE:
            view_->OnSavePicture();
            break;
        default:
            break;
    }
}

namespace {

// The local file that a drag carries, or an empty string.
QString DroppedFile(const QMimeData* data)
{
    // When several files are dragged, just the first counts; a web address gives an empty string.
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return QString();
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt does not deliver the drop.
    if (!view_->busy() && !DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QString path = DroppedFile(event->mimeData());
    // Checked again because the view may have become busy since the drag entered.
    if (path.isEmpty() || view_->busy()) return;
    event->acceptProposedAction();
    // Opened once the drop is over: the program that dragged the file waits for it to end.
    QTimer::singleShot(0, this, [this, path] { view_->OpenNodeFile(QFile::encodeName(path).toStdString()); });
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Applies the current pane again after the size change; a negative pane falls back to 3, the
    // constructor's choice.
    status_->SetProgressPane(status_->ProgressPane() < 0 ? 3 : status_->ProgressPane());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (view_->busy()) {
        // Ignoring the event keeps the window open, and the placement is not yet stored.
        event->ignore();
        return;
    }
    StorePlacement();
    QMainWindow::closeEvent(event);
}

void CMainFrame::StorePlacement()
{
    // The first call wins, so the destructor does not overwrite what closeEvent saved.
    if (placement_stored_) return;
    placement_stored_ = true;
    // The position of the frame and the size of its contents: what move() and resize() take.
    quarnel_settings::Placement p;
    p.left = pos().x();
    p.top = pos().y();
    p.width = width();
    p.height = height();
    quarnel_settings::SavePlacement(p);
}

QString CMainFrame::HelpPagePath()
{
    // The page is looked up beside the executable, in the language taken from the locale
    // variables.
    const QString name = iJapaneseWindows() == 1 ? "quarnel.html" : "quarnel_e.html";
    return QCoreApplication::applicationDirPath() + "/" + name;
}

void CMainFrame::OnHelp()
{
    const QString path = HelpPagePath();
    // A missing page is reported on stderr, and opening it is still attempted.
    if (!QFileInfo::exists(path))
        std::fprintf(stderr, "quarnel: help page %s is missing\n", path.toLocal8Bit().constData());
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CMainFrame::OnAbout()
{
    CDG_AboutDialog dialog(this);
    // Blocks until the dialog is dismissed, so it can live on the stack.
    dialog.exec();
}
