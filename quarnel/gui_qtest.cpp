// The workbench window driven as a person uses it: menus, the file dialog, keys, Help.
#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "about_dialog.h"
#include "construct_job.h"
#include "dev_commands.h"
#include "library_deps.h"
#include "main_frame.h"
#include "menu_resources.h"
#include "prog_status_bar.h"
#include "quarnel_settings.h"
#include "quarnel_view.h"
#include "test_files.h"
#include "ui_font.h"

namespace {

// A file that cannot be opened gives a marker holding its path, so a comparison fails with a
// readable reason, and two missing files with different paths do not pass as equal.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing " + path.toUtf8() + ">";
    return f.readAll();
}

// Separators become "-", so one list comparison checks the labels, their order and the grouping.
QStringList MenuTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

// Answers the next file dialog with path, typed into its file name box.
void AnswerFileDialog(const QString& path)
{
    // Must be called before the action is triggered: the trigger does not return until the dialog
    // is closed, so the answer has to wait on a timer that the dialog's own event loop fires.
    QTimer::singleShot(50, [path] {
        QFileDialog* dialog = nullptr;
        // The loop leaves either at a visible file dialog or with whatever the last cast gave,
        // which may be null or hidden; hence the second test below.
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((dialog = qobject_cast<QFileDialog*>(w)) && dialog->isVisible()) break;
        if (!dialog || !dialog->isVisible()) {
            AnswerFileDialog(path);  // not open yet
            return;
        }
        // fileNameEdit is the object name inside Qt's own dialog widget; a native dialog of the
        // desktop has no such child.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit);
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// With QUARNEL_TEST_SHOTS=FOLDER the test keeps pictures of the window for a person to look at.
void KeepShot(QWidget* w, const char* name)
{
    const QByteArray folder = qgetenv("QUARNEL_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QApplication::processEvents();
    QImage shot = w->grab().toImage();
    // A widget grab leaves the OpenGL view out: paint its frame buffer in.
    if (auto* frame = qobject_cast<CMainFrame*>(w)) {
        QPainter p(&shot);
        p.drawImage(frame->view()->geometry().topLeft(), frame->view()->grabFramebuffer());
    }
    shot.save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

// A surface of n x n nodes rising to the north-east and its clockwise triangles, as the
// builder writes them, in name.nod and name.tri.
void WriteSurface(const QString& nod, int n, std::vector<Cp_dtri>* triangles = nullptr)
{
    // Node ids run along a row first: id = j * n + i, with i to the east and j to the north.
    std::vector<Cp_dbl3> p;
    std::vector<Cp_dtri> t;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            p.emplace_back(j * n + i, 500.0 + 20.0 * i, 800.0 + 20.0 * j, 50.0 + 4.0 * i + 3.0 * j);
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // a is the south-west corner of a cell, a + 1 its eastern and a + n its northern
            // neighbour. With n = 10 the first cell gives (0,10,1) and (1,10,11), both clockwise
            // seen from above; the whole grid gives 2 * 9 * 9 = 162 triangles.
            const int a = j * n + i;
            t.emplace_back(0, a, a + n, a + 1);
            t.emplace_back(0, a + 1, a + n, a + n + 1);
        }
    QVERIFY(bSaveNodeFile_TRI(nod.toLocal8Bit().constData(), p));
    // Cuts exactly four characters, so the name must end in a dot and three letters such as
    // ".nod".
    const QString tri = nod.left(nod.size() - 4) + ".tri";
    QVERIFY(bSaveTriFile_TRI(tri.toLocal8Bit().constData(), &t));
    if (triangles) *triangles = t;
}

// The colour of every pixel, whatever the alpha channel holds (the scene clears it to 0).
QImage Opaque(QImage img)
{
    switch (img.format()) {
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // Relabels the pixels without touching them. A conversion from a premultiplied format
            // with alpha 0 would lose the colour. img is a by-value copy, so the caller's picture
            // keeps its format.
            img.reinterpretAsFormat(QImage::Format_RGB32);
            return img;
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
            // Same byte order with the alpha byte ignored; the conversion that follows then moves
            // red, green and blue into the layout the other cases return.
            img.reinterpretAsFormat(QImage::Format_RGBX8888);
            return img.convertToFormat(QImage::Format_RGB32);
        default:
            return img.convertToFormat(QImage::Format_RGB32);
    }
}

// Where a picture is not white: its bounding box, and whether it touches the border.
struct Drawn {
    QRect box;
    bool border = false;
    int pixels = 0;
};

Drawn DrawnPart(const QImage& shown)
{
    const QImage img = Opaque(shown);
    Drawn d;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Masks off alpha and takes just pure white as background, so a surface pixel that is
            // off white by one step still counts as drawn.
            if ((img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
            d.box |= QRect(x, y, 1, 1);
            d.border = d.border || x == 0 || y == 0 || x == img.width() - 1 || y == img.height() - 1;
            ++d.pixels;
        }
    return d;
}

// A framed picture: drawn pixels on all four sides of the picture's centre, none on its border.
void ExpectFramed(const QImage& shown)
{
    const QImage img = Opaque(shown);
    const Drawn d = DrawnPart(img);
    QVERIFY2(!d.border, "no surface pixel on the window border");
    // More than a twentieth of the picture: over 18000 pixels for 600 x 600.
    QVERIFY2(d.pixels > img.width() * img.height() / 20, "a surface is drawn");
    const QPoint c(img.width() / 2, img.height() / 2);
    // Strict on all four sides, so the box must contain the centre and reach beyond it each way.
    QVERIFY(d.box.left() < c.x() && d.box.right() > c.x() && d.box.top() < c.y() && d.box.bottom() > c.y());
    // Framed, not lost in the middle: the surface spans most of the picture one way.
    QVERIFY2(d.box.width() > img.width() * 6 / 10 || d.box.height() > img.height() * 6 / 10,
             qPrintable(
                 QString("%1x%2 of %3x%4").arg(d.box.width()).arg(d.box.height()).arg(img.width()).arg(img.height())));
}

// Shown and active, as a window manager makes a new window (the virtual display has none).
void ShowActive(QWidget* w)
{
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A window manager gives the keyboard back to the window when a dialog over it closes.
void ReactivateAfterDialog(QWidget* w)
{
    // Gives a window manager half a second to do it; without one the window is activated by hand.
    if (!QTest::qWaitForWindowActive(w, 500)) w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A press, a move and a release of a mouse button on the view, through the window system.
void DragOnView(CMainFrame* frame, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint from, QPoint to)
{
    QWindow* win = frame->windowHandle();
    // The events go to the top-level window, so points given relative to the view are shifted by
    // its place in the frame.
    const QPoint origin = frame->view()->mapTo(frame, QPoint(0, 0));
    QTest::mousePress(win, button, mods, origin + from);
    const int steps = 4;
    // Multiplies before dividing to spread the way evenly: from (200,200) to (240,180) the moves
    // reach (210,195), (220,190), (230,185) and (240,180). The last one is already at the end, so
    // the release adds no movement.
    for (int i = 1; i <= steps; ++i) QTest::mouseMove(win, origin + from + (to - from) * i / steps);
    QTest::mouseRelease(win, button, mods, origin + to);
}

// A delta of 120 is one notch; sending the event directly means it is handled before this returns.
void Wheel(QWidget* w, int delta)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

QByteArray RunQuarnel(const QStringList& args, int* status)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("QUARNEL_BIN"), args);
    // Two minutes instead of Qt's default of 30 seconds; on the next line a crash becomes -1,
    // which no check for 0 accepts.
    p.waitForFinished(120000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll();
}

int CountColour(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once at the
// start, init before each test and cleanupTestCase at the end. The tests share one temporary
// folder, the settings file in it, the built-in sample and the list of opened addresses, so a test
// that depends on the settings or the list has to bring them into the state it needs.
class QuarnelGuiTest : public QObject {
    Q_OBJECT

public slots:
    // Called by name through QDesktopServices, hence a slot; addresses pile up until a test clears
    // the list.
    void RecordUrl(const QUrl& url) { opened_.append(url); }

private slots:
    void initTestCase()
    {
        settings_ = FilePath("registry.txt");
        // Set before a window exists, so the windows of this test and the programs it starts read
        // these settings and not the user's.
        qputenv("ZEL_SETTINGS_FILE", settings_.toLocal8Bit());
        sample_ = FilePath("oskel.nod");
        QVERIFY(WriteOskelSample(sample_.toStdString()));
        // Both schemes come here instead of starting a browser: the Help pages are files, the
        // About line is a web address.
        QDesktopServices::setUrlHandler("file", this, "RecordUrl");
        QDesktopServices::setUrlHandler("http", this, "RecordUrl");
        // Message boxes are answered by script and logged.
        box_log_ = FilePath("boxes.log");
        // Without an answer a modal box would block the test; the log is the place where a test
        // can see that a box came up.
        qputenv("ZEL_MESSAGE_BOX", "script:1");
        qputenv("ZEL_MESSAGE_BOX_LOG", box_log_.toLocal8Bit());
    }

    void cleanupTestCase()
    {
        // Takes the handlers away while the object they call still exists.
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("http");
    }

    // Runs before each test and each data row, so a locale set by one does not reach the next.
    void init() { qputenv("LC_ALL", "C"); }

    void menuLabelsFollowTheSystemLanguage_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QStringList>("terrain");
        QTest::addColumn<QStringList>("draw");
        QTest::newRow("english") << QByteArray("en_US.UTF-8")
                                 << QStringList{"Contruct TIN", "Contruct TIN - Convex Hull", "Display Monitor", "-",
                                                "Exit"}
                                 << QStringList{"2D - Nodes", "2D - Line", "-",
                                                "3D - Nodes", "3D - Line", "3D - Facets"};
        QTest::newRow("japanese") << QByteArray("ja_JP.UTF-8")
                                  << QStringList{"TIN生成", "TIN生成（凸包）", "モニター表示", "-", "終了"}
                                  << QStringList{"2D - 点", "2D - 線", "-", "3D - 点", "3D - 線", "3D - 面"};
    }

    void menuLabelsFollowTheSystemLanguage()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QStringList, terrain);
        QFETCH(QStringList, draw);
        // Has to come before the window: its menus are read right after it is built.
        qputenv("LC_ALL", locale);
        CMainFrame frame;
        QCOMPARE(MenuTexts(frame.findChild<QMenu*>("menuTerrain")), terrain);
        QCOMPARE(MenuTexts(frame.findChild<QMenu*>("menuDraw")), draw);
        QCOMPARE(MenuTexts(frame.findChild<QMenu*>("menuHelp")), (QStringList{"Quarnel Help", "&About Quarnel..."}));
        QStringList titles;
        for (QAction* a : frame.menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, (QStringList{"Terrain", "Draw", "View", "&Help"}));
        QCOMPARE(MenuTexts(frame.findChild<QMenu*>("menuView")), locale.startsWith("ja")
                                                                     ? (QStringList{"全体表示", "画像の保存..."})
                                                                     : (QStringList{"Fit to View", "Save Picture..."}));
        QCOMPARE(frame.Action(ID_VIEW_FIT)->shortcut(), QKeySequence(Qt::Key_Home));
        // The development commands are handled but not in any menu.
        for (int command : kDevelopmentCommands) {
            // The action must exist, since its handler is kept, yet each menu found in the window
            // must lack it.
            QAction* a = frame.Action(command);
            QVERIFY(a);
            for (QMenu* m : frame.findChildren<QMenu*>()) QVERIFY(!m->actions().contains(a));
        }
    }

    void firstStartUsesTheDefaultPlacement()
    {
        zel_test::TempDir fresh("quarnel_gui");
        // A path in a fresh folder where no file was written, so no placement is stored yet.
        qputenv("ZEL_SETTINGS_FILE", QByteArray::fromStdString(fresh.file("empty.txt")));
        {
            // The scope ends this window before the settings path is switched back, so what it
            // stores goes to the temporary file.
            CMainFrame frame;
            QCOMPARE(frame.pos(), QPoint(100, 50));
            QCOMPARE(frame.size(), QSize(600, 600));
        }
        qputenv("ZEL_SETTINGS_FILE", settings_.toLocal8Bit());
    }

    void placementSurvivesARestart()
    {
        {
            auto frame = std::make_unique<CMainFrame>();
            frame->show();
            QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
            frame->move(150, 120);
            frame->resize(640, 480);
            // Moves and resizes reach the window through the window system, so the result is
            // polled, not read at once.
            QTRY_COMPARE(frame->size(), QSize(640, 480));
            QTRY_COMPARE(frame->pos(), QPoint(150, 120));
            frame->close();
        }
        CMainFrame again;
        QCOMPARE(again.pos(), QPoint(150, 120));
        QCOMPARE(again.size(), QSize(640, 480));
        // Puts the default placement back for the tests that follow, which share the settings
        // file.
        quarnel_settings::SavePlacement(quarnel_settings::Placement());
    }

    void constructThroughTheFileDialog()
    {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QAction* monitor = frame.Action(ID_DISPLAY_MONITOR);
        // Switched on before the construction, as the stars are drawn while it runs.
        monitor->trigger();
        QVERIFY(monitor->isChecked());
        QVERIFY(frame.view()->monitor());

        const QString tri = FilePath("oskel.tri");
        QFile::remove(tri);
        AnswerFileDialog(sample_);
        frame.Action(ID_CONSTRUCT_TIN)->trigger();
        QVERIFY2(QFile::exists(tri), "the triangle file lands beside the node file");

        // The same file as the library's driver writes for these points.
        std::vector<Cp_dbl3> spatial;
        // Reads the points back from the file, so they carry the same rounding as the points the
        // window read.
        QVERIFY(bLoadNodeFile_TRI(sample_.toLocal8Bit().constData(), &spatial));
        std::vector<Cp_dbl2> planar;
        ConvertPntList(&spatial, &planar);
        std::vector<Cp_dtri> expected;
        ZelTinReport report;
        bConstructTin_TRI(&planar, &expected, quarnel_settings::EngineOptions(nullptr), nullptr, &report);
        const QString reference = FilePath("reference.tri");
        QVERIFY(bSaveTriFile_TRI(reference.toLocal8Bit().constData(), &expected));
        // Compares byte for byte, so the order of the triangles matters as well.
        QCOMPARE(ReadAll(tri), ReadAll(reference));
        QVERIFY2(!expected.empty(), "the sample gives triangles");

        // The monitor: hull in (155,155,0), the points red, the stars' pens.
        const QImage& img = frame.view()->canvas().Image();
        // 52 * 16 = 832 pixels, an average of 16 for each of the 52 sample points.
        QVERIFY(CountColour(img, qRgb(155, 155, 0)) > 52 * 16);
        QVERIFY(CountColour(img, qRgb(255, 0, 0)) > 52 * 16);
        // Which of the two pens appears is left open; one pixel of either is enough.
        QVERIFY2(CountColour(img, qRgb(0, 255, 0)) + CountColour(img, qRgb(255, 0, 255)) > 0,
                 "dotted pens of the pseudo-point edges");
        // And the window shows that picture.
        QTRY_VERIFY(frame.view()->bitmap_mode());
        const QImage shown = frame.view()->grabFramebuffer();
        QVERIFY(CountColour(shown, qRgb(155, 155, 0)) > 52 * 16);
        QCOMPARE(frame.status()->PaneText(1), QString("52 points, 0 duplicates"));
        QCOMPARE(frame.status()->PaneText(2),
                 QString("%1 triangles (%2)").arg(expected.size()).arg(QString::fromStdString(report.engine)));
        KeepShot(&frame, "window-monitor");
    }

    void aFailedTriangleWriteIsShownInAMessageBox()
    {
        const QString nod = FilePath("locked.nod");
        QVERIFY(WriteOskelSample(nod.toStdString()));
        // A folder of that name can be neither written nor replaced as a file, so the write fails
        // whatever rights the test runs with.
        QVERIFY(QDir().mkpath(FilePath("locked.tri")));  // a folder where the file should go
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        AnswerFileDialog(nod);
        frame.Action(ID_CONSTRUCT_TIN)->trigger();
        QVERIFY(QString::fromUtf8(ReadAll(box_log_)).contains(QString::fromUtf8("三角形ファイルの書き込みに失敗....")));
    }

    void drawFacetsAndTurnTheCamera()
    {
        // A small surface and its triangles, clockwise as the builder writes them.
        const QString nod = FilePath("surface.nod"), tri = FilePath("surface.tri");
        // Keeps the triangle list in the test, because a bad triangle is added to it near the end.
        std::vector<Cp_dbl3> p;
        std::vector<Cp_dtri> t;
        const int n = 10;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                p.emplace_back(j * n + i, 500.0 + 20.0 * i, 800.0 + 20.0 * j, 50.0 + 4.0 * i + 3.0 * j);
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                const int a = j * n + i;
                t.emplace_back(0, a, a + n, a + 1);
                t.emplace_back(0, a + 1, a + n, a + n + 1);
            }
        QVERIFY(bSaveNodeFile_TRI(nod.toLocal8Bit().constData(), p));
        QVERIFY(bSaveTriFile_TRI(tri.toLocal8Bit().constData(), &t));

        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        AnswerFileDialog(nod);
        frame.Action(ID_DRAW_3D_FACETS)->trigger();
        QCOMPARE(frame.view()->scene().style, 5);
        CProgStatusBar* bar = frame.status();
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:270.0(DEG)-Left/Right Key"));
        QCOMPARE(bar->PaneText(1), QString("Elevation Angle:45.0(DEG)-Up/Down Key"));
        QCOMPARE(bar->PaneText(2), QString("Field Angle:45.0(DEG)-F1/F2 Key"));

        const QImage img = frame.view()->grabFramebuffer();
        QCOMPARE(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        int coloured = 0, palette_like = 0;
        // Looks at every second pixel both ways, a quarter of the picture. The threshold of a 40th
        // of all pixels is thus a tenth of those looked at.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QRgb c = img.pixel(x, y);
                if ((c & 0xFFFFFF) == 0xFFFFFF) continue;
                ++coloured;
                // Every colour of the elevation palette has less blue than red and green.
                palette_like += qBlue(c) < qRed(c) && qBlue(c) < qGreen(c);
            }
        QVERIFY(coloured > img.width() * img.height() / 40);
        QVERIFY(palette_like > coloured * 9 / 10);
        KeepShot(&frame, "window-facets");

        QWidget* view = frame.view();
        view->setFocus();
        // Starts at 270: one Left gives 271, then two Rights give 269.
        QTest::keyClick(view, Qt::Key_Left);
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:271.0(DEG)-Left/Right Key"));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:269.0(DEG)-Left/Right Key"));
        // One degree a key: 45 + 50 would be 95, so the clamp at 89 is reached; from there 100
        // steps down would pass 0 and stop at 1.
        for (int i = 0; i < 50; ++i) QTest::keyClick(view, Qt::Key_Up);
        QTRY_COMPARE(bar->PaneText(1), QString("Elevation Angle:89.0(DEG)-Up/Down Key"));
        for (int i = 0; i < 100; ++i) QTest::keyClick(view, Qt::Key_Down);
        QTRY_COMPARE(bar->PaneText(1), QString("Elevation Angle:1.0(DEG)-Up/Down Key"));
        // 45 + 110 would be 155 and stops at 150; 150 steps back would give 0 and stop at 10.
        for (int i = 0; i < 110; ++i) QTest::keyClick(view, Qt::Key_F1);
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:150.0(DEG)-F1/F2 Key"));
        for (int i = 0; i < 150; ++i) QTest::keyClick(view, Qt::Key_F2);
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:10.0(DEG)-F1/F2 Key"));

        // A triangle file that names a node the node file lacks: drawn without it, and said so.
        t.emplace_back(0, 0, 1, n * n);
        QVERIFY(bSaveTriFile_TRI(tri.toLocal8Bit().constData(), &t));
        AnswerFileDialog(nod);
        frame.Action(ID_DRAW_2D_LINES)->trigger();
        QCOMPARE(frame.view()->scene().style, 2);
        // The field angle is back at 45 after the 10 above: a new drawing starts with a new
        // camera.
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:45.0(DEG)-F1/F2 Key - 1 triangle skipped"));
    }

    void theMouseTurnsAndZoomsWithoutAClickFirst()
    {
        const QString nod = FilePath("mouse.nod");
        WriteSurface(nod, 10);
        CMainFrame frame;
        ShowActive(&frame);
        frame.menuBar()->setFocus();  // the keyboard elsewhere, as after using the menu
        QVERIFY(!frame.view()->hasFocus());
        AnswerFileDialog(nod);
        frame.Action(ID_DRAW_3D_FACETS)->trigger();
        CProgStatusBar* bar = frame.status();
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:270.0(DEG)-Left/Right Key"));
        // The keys reach the view through the window, without a click into it.
        ReactivateAfterDialog(&frame);
        QTRY_VERIFY(frame.view()->hasFocus());
        // Sent to the window, not to the view, so it has an effect only if the view really has the
        // focus.
        QTest::keyClick(frame.windowHandle(), Qt::Key_Left);
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:271.0(DEG)-Left/Right Key"));
        QTest::keyClick(frame.windowHandle(), Qt::Key_Right);
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:270.0(DEG)-Left/Right Key"));

        // Half a degree a pixel: 40 to the right and 20 up turn by -20 and -10.
        DragOnView(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200), QPoint(240, 180));
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:250.0(DEG)-Left/Right Key"));
        QCOMPARE(bar->PaneText(1), QString("Elevation Angle:35.0(DEG)-Up/Down Key"));
        KeepShot(&frame, "window-dragged");
        // The keys' clamps: far down stops at 89, far up at 1; across north the azimuth wraps.
        DragOnView(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10), QPoint(300, 300));
        QTRY_COMPARE(bar->PaneText(1), QString("Elevation Angle:89.0(DEG)-Up/Down Key"));
        DragOnView(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300), QPoint(300, 10));
        QTRY_COMPARE(bar->PaneText(1), QString("Elevation Angle:1.0(DEG)-Up/Down Key"));
        // 200 pixels to the right take 100 degrees off 250.
        DragOnView(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(50, 100), QPoint(250, 100));
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:150.0(DEG)-Left/Right Key"));
        // 390 pixels to the left add 195 to 150.
        DragOnView(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(400, 100), QPoint(10, 100));
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:345.0(DEG)-Left/Right Key"));

        // The wheel: two degrees of field angle a notch, within the F1/F2 clamps.
        Wheel(frame.view(), 3 * 120);
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:39.0(DEG)-F1/F2 Key"));
        // Half a notch back widens it by 1, so parts of a notch count.
        Wheel(frame.view(), -60);
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:40.0(DEG)-F1/F2 Key"));
        // 100 notches are 200 degrees, more than the whole range from 10 to 150.
        Wheel(frame.view(), 100 * 120);
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:10.0(DEG)-F1/F2 Key"));
        Wheel(frame.view(), -100 * 120);
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:150.0(DEG)-F1/F2 Key"));

        // Middle and shift drags pan: the angles stay, the picture moves.
        const QImage before = frame.view()->grabFramebuffer();
        // The two drags go in different directions, 60 pixels across and 30 down, so the second
        // cannot undo the first.
        DragOnView(&frame, Qt::MiddleButton, Qt::NoModifier, QPoint(200, 200), QPoint(260, 200));
        DragOnView(&frame, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 200), QPoint(200, 230));
        QTRY_VERIFY(frame.view()->grabFramebuffer() != before);
        QCOMPARE(bar->PaneText(0), QString("Azimuth:345.0(DEG)-Left/Right Key"));
        QCOMPARE(bar->PaneText(2), QString("Field Angle:150.0(DEG)-F1/F2 Key"));
    }

    void homeFramesTheWholeBox()
    {
        // The built-in sample: the fixed camera would cut its box, so it starts framed.
        CMainFrame frame;
        ShowActive(&frame);
        AnswerFileDialog(sample_);
        // The construction writes the triangle file that the drawing command reads next; both ask
        // for the node file, hence two answers.
        frame.Action(ID_CONSTRUCT_TIN)->trigger();
        AnswerFileDialog(sample_);
        frame.Action(ID_DRAW_3D_FACETS)->trigger();
        ReactivateAfterDialog(&frame);
        QTRY_VERIFY(!frame.view()->bitmap_mode());
        ExpectFramed(frame.view()->grabFramebuffer());
        // ExpectFramed returns from itself alone when a check fails, so the test has to stop here.
        if (QTest::currentTestFailed()) return;

        // Turned, zoomed in and pushed aside, it is cut; Home frames it again at these angles.
        DragOnView(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100), QPoint(160, 140));
        Wheel(frame.view(), 10 * 120);
        DragOnView(&frame, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100), QPoint(250, 100));
        // Proves first that the picture is cut; otherwise Home would have nothing to do and the
        // test would pass for the wrong reason.
        QTRY_VERIFY(DrawnPart(frame.view()->grabFramebuffer()).border);
        // Taken after the drags have been handled and before Home, to show that framing leaves
        // these angles alone.
        const QString azimuth = frame.status()->PaneText(0), field = frame.status()->PaneText(2);
        QTest::keyClick(frame.windowHandle(), Qt::Key_Home);
        QTRY_VERIFY(!DrawnPart(frame.view()->grabFramebuffer()).border);
        ExpectFramed(frame.view()->grabFramebuffer());
        QCOMPARE(frame.status()->PaneText(0), azimuth);
        QCOMPARE(frame.status()->PaneText(2), field);
        KeepShot(&frame, "window-framed");
        // The menu item does the same.
        DragOnView(&frame, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100), QPoint(300, 100));
        QTRY_VERIFY(DrawnPart(frame.view()->grabFramebuffer()).border);
        frame.Action(ID_VIEW_FIT)->trigger();
        QTRY_VERIFY(!DrawnPart(frame.view()->grabFramebuffer()).border);
    }

    // Brings the camera by keys and mouse to angles the batch command can name, saves the picture,
    // has the program draw the same view and compares the two files.
    void savePictureWritesWhatTheBatchDrawWrites()
    {
        const QString nod = FilePath("picture.nod");
        WriteSurface(nod, 14);
        CMainFrame frame;
        ShowActive(&frame);
        AnswerFileDialog(nod);
        frame.Action(ID_DRAW_3D_FACETS)->trigger();
        ReactivateAfterDialog(&frame);
        QTRY_VERIFY(frame.view()->hasFocus());
        // Seven keys give 270 + 7 = 277, the drag of 24 pixels down gives 45 + 12 = 57, and F2
        // gives 45 - 1 = 44: the numbers passed to the batch command below.
        for (int i = 0; i < 7; ++i) QTest::keyClick(frame.windowHandle(), Qt::Key_Left);
        DragOnView(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100), QPoint(100, 124));
        QTest::keyClick(frame.windowHandle(), Qt::Key_F2);
        QTRY_COMPARE(frame.status()->PaneText(1), QString("Elevation Angle:57.0(DEG)-Up/Down Key"));
        const QString saved = FilePath("saved.png");
        QFile::remove(saved);
        AnswerFileDialog(saved);
        frame.Action(ID_VIEW_SAVE_PICTURE)->trigger();
        QVERIFY(QFile::exists(saved));
        const QImage picture(saved);
        QCOMPARE(picture.size(), QSize(frame.view()->PixelWidth(), frame.view()->PixelHeight()));

        const QString batch = FilePath("batch.png");
        int status = 0;
        // The batch picture takes its size from the saved one, since the files can match only at
        // equal size.
        const QByteArray out = RunQuarnel(
            {"draw", nod, "--style", "3d-facets", "--azimuth", "277", "--elevation", "57", "--field-angle", "44",
             "--size", QString("%1x%2").arg(picture.width()).arg(picture.height()), "--picture", batch},
            &status);
        QVERIFY2(status == 0, out.constData());
        QCOMPARE(ReadAll(saved), ReadAll(batch));
        // And that is what the window shows (its context rounds a few shades differently).
        const QImage shown = Opaque(frame.view()->grabFramebuffer());
        // The largest difference in any channel of any pixel; one far-off pixel is enough to fail.
        int worst = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = picture.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        QVERIFY2(worst <= 2, qPrintable(QString("a channel differs by %1").arg(worst)));

        // In the monitor mode the picture is the monitor, as construct --picture writes it.
        AnswerFileDialog(nod);
        frame.Action(ID_CONSTRUCT_TIN)->trigger();
        QTRY_VERIFY(frame.view()->bitmap_mode());
        const QString monitor = FilePath("saved-monitor.png");
        AnswerFileDialog(monitor);
        frame.Action(ID_VIEW_SAVE_PICTURE)->trigger();
        // The file may load in another pixel format than the canvas uses, so it is brought to
        // RGB32 before the comparison.
        QCOMPARE(QImage(monitor).convertToFormat(QImage::Format_RGB32), frame.view()->canvas().Image());
    }

    void aNodeFileNamedOrDroppedIsDrawnAndNamedInTheTitle()
    {
        // quarnel FILE.nod, without a triangle file: constructed first, then drawn as facets.
        zel_test::TempDir own("quarnel_open");
        const QString nod = QString::fromStdString(own.file("named.nod"));
        const QString tri = QString::fromStdString(own.file("named.tri"));
        QVERIFY(WriteOskelSample(nod.toStdString()));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Settings of its own give the started program the first-start placement, which
        // facet_pixels relies on.
        env.insert("ZEL_SETTINGS_FILE", QString::fromStdString(own.file("registry.txt")));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("QUARNEL_BIN"), {nod});
        QVERIFY(program.waitForStarted());
        // A failed check returns from the test early; the guard still ends the program, by force
        // after ten seconds.
        const auto stop = qScopeGuard([&program] {
            program.terminate();
            if (!program.waitForFinished(10000)) program.kill();
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tri), 60000);
        // Its window (at the first start's placement) shows the facets: palette colours on the screen.
        auto facet_pixels = [] {
            // Photographs the whole screen, as the window belongs to another process, and cuts out
            // its place at (100,50), 600 x 600.
            const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(100, 50, 600, 600);
            int n = 0;
            for (int y = 0; y < screen.height(); y += 3)
                for (int x = 0; x < screen.width(); x += 3) {
                    const QRgb c = screen.pixel(x, y);
                    // Blue must be at least 21 below red and green, so greys and the white ground
                    // do not count. Every third pixel both ways gives 200 * 200 = 40000 samples,
                    // of which more than 500 have to match.
                    n += qBlue(c) + 20 < qRed(c) && qBlue(c) + 20 < qGreen(c);
                }
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(facet_pixels() > 500, 60000);
        QCOMPARE(program.state(), QProcess::Running);

        // Dropped on the window, with its triangle file: drawn as it is.
        const QString dropped = FilePath("dropped.nod");
        WriteSurface(dropped, 8);
        // Kept to show that a triangle file already there is used and not built again.
        const QByteArray tri_before = ReadAll(FilePath("dropped.tri"));
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.windowTitle(), QString("Quarnel"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(dropped)});
        const QPoint at = frame.view()->geometry().center();
        // Qt offers a drop to a window that accepted the enter, so both are sent in that order.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(frame.view()->scene().style, int(STYLE_3D_FACETS));
        QVERIFY(!frame.view()->bitmap_mode());
        QCOMPARE(frame.windowTitle(), QString("dropped.nod - Quarnel"));
        QCOMPARE(ReadAll(FilePath("dropped.tri")), tri_before);
        QTRY_COMPARE(frame.status()->PaneText(0), QString("Azimuth:270.0(DEG)-Left/Right Key"));
        // A drawing through the menu names its file as well.
        AnswerFileDialog(sample_);
        frame.Action(ID_DRAW_2D_LINES)->trigger();
        QCOMPARE(frame.windowTitle(), QString("oskel.nod - Quarnel"));
    }

    // Starts a construction long enough to be interrupted, lets a timer watch the window while it
    // runs, and presses Escape at a known stage. The gaps between the timer's ticks show whether
    // the window kept handling events.
    void escapeCancelsALargeConstructionAndKeepsTheTriangleFile()
    {
        // A million points, and a triangle file from before that must survive byte for byte.
        const QString nod = FilePath("million.nod"), tri = FilePath("million.tri");
        {
            std::vector<Cp_dbl3> p;
            p.reserve(1000000);
            // A fixed start value gives the same sequence in each run; it must not be 0, as shifts
            // and exclusive ors would keep 0 for ever.
            uint64_t r = 88172645463325252ull;
            auto next = [&r] {
                r ^= r << 13;
                r ^= r >> 7;
                r ^= r << 17;
                // Drops 11 bits to leave 53, as many as a double holds exactly, and divides by 2
                // to the power 53, so the result lies in [0, 1). A shifted value of 2 to the power
                // 52 gives 0.5.
                return static_cast<double>(r >> 11) / 9007199254740992.0;
            };
            for (int i = 0; i < 1000000; ++i) p.emplace_back(i, 10000.0 * next(), 10000.0 * next(), 100.0 * next());
            QVERIFY(bSaveNodeFile_TRI(nod.toLocal8Bit().constData(), p));
        }
        QFile old(tri);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("0,0,1,2\n1,1,2,3\n");
        old.close();
        const QByteArray before = ReadAll(tri);

        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // While it runs, the window's own timer keeps firing (it is not blocked) and the
        // progress bar moves; Escape once the construction proper has begun.
        QElapsedTimer clock;
        qint64 last_tick = -1, longest_tick = 0, last_move = -1, longest_still = 0;
        int last_value = -1, moves = 0;
        bool escaped = false;
        QTimer watch;
        // Runs inside the construction, whenever it lets the window handle events: a gap between
        // ticks is time in which the window did not answer.
        connect(&watch, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last_tick >= 0) longest_tick = std::max(longest_tick, now - last_tick);
            last_tick = now;
            const int value = frame.status()->Progress()->value();
            if (value != last_value) {
                // The time between two changes of the bar; reported below, not checked.
                if (last_move >= 0) longest_still = std::max(longest_still, now - last_move);
                last_move = now;
                last_value = value;
                ++moves;
            }
            // Polled, so Escape comes up to about 50 ms after the stage begins; escaped makes sure
            // that it is pressed once.
            if (!escaped && frame.status()->PaneText(0) == "Construction....") {
                escaped = true;
                QTest::keyClick(frame.windowHandle(), Qt::Key_Escape);
            }
        });
        AnswerFileDialog(nod);
        // The trigger below blocks, so the start is queued: it runs in the first event loop that
        // opens under it.
        QTimer::singleShot(0, [&] {
            clock.start();
            watch.start(50);
        });
        frame.Action(ID_CONSTRUCT_TIN)->trigger();
        watch.stop();
        qInfo(
            "million points: longest pause of the window's timer %lld ms, progress still for at most %lld ms "
            "(%d moves)",
            longest_tick, longest_still, moves);
        QVERIFY(escaped);
        QCOMPARE(frame.status()->PaneText(0), QString("Construction cancelled"));
        QCOMPARE(frame.status()->PaneText(1), QString("triangle file left as it was"));
        QCOMPARE(ReadAll(tri), before);
        // The timer is due every 50 ms, so this allows gaps of just under ten periods.
        QVERIFY2(longest_tick < 500, "the window answered all along");
        QVERIFY2(moves >= 2, "the progress bar moved");
        QVERIFY(!frame.view()->busy());
        QFile::remove(nod);
    }

    void japaneseLabelsHaveTheirGlyphs()
    {
        qputenv("LC_ALL", "ja_JP.UTF-8");
        const QFont saved = QApplication::font();
        // The application font is shared by the whole process, so the guard restores it even when
        // a check fails.
        const auto restore = qScopeGuard([&saved] { QApplication::setFont(saved); });
        // Without a CJK font of its own the default face has none of these glyphs (the test
        // could not fail otherwise).
        QFont plain("DejaVu Sans");
        QVERIFY(!FontHasGlyphs(plain, QString::fromUtf8("生成")));
        // Called before the window is built, so that its menus take up the new font.
        UseFontWithJapaneseGlyphs();
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        int labels = 0;
        for (QMenu* menu : frame.findChildren<QMenu*>())
            for (QAction* a : menu->actions()) {
                // toLatin1 replaces characters it cannot hold, so the two forms agree for plain
                // ASCII labels alone; those are skipped.
                if (a->isSeparator() || a->text().toUtf8() == a->text().toLatin1()) continue;
                ++labels;
                QVERIFY2(FontHasGlyphs(menu->font(), a->text()), qPrintable(a->text()));
                // Drawn in that font the label's Japanese characters are as wide as their glyphs,
                // not as the boxes of a face without them (and no fallback).
                QFont tofu = menu->font();
                tofu.setFamilies({"DejaVu Sans"});
                tofu.setStyleStrategy(QFont::NoFontMerging);
                QString japanese;
                // Leaves out letters such as "TIN": their widths may differ between the faces
                // anyway and would let the check pass without one Japanese glyph.
                for (const QChar c : a->text())
                    if (c.unicode() > 0x7F) japanese += c;
                QVERIFY(QFontMetrics(menu->font()).horizontalAdvance(japanese) !=
                        QFontMetrics(tofu).horizontalAdvance(japanese));
            }
        // 4 in Terrain, 5 in Draw and 2 in View; the Help menu is plain ASCII. A label that fell
        // back to English would lower the count.
        QCOMPARE(labels, 11);
        QVERIFY(FontHasGlyphs(QApplication::font("QMessageBox"), JapaneseUiTexts()));
        QMenu* terrain = frame.findChild<QMenu*>("menuTerrain");
        terrain->popup(frame.mapToGlobal(QPoint(0, frame.menuBar()->height())));
        QVERIFY(QTest::qWaitForWindowExposed(terrain));
        KeepShot(terrain, "japanese-terrain-menu");
        terrain->hide();
    }

    void aboutBoxPaintsItsLinesAndOpensTheWebAddress()
    {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        opened_.clear();
        bool checked = false;
        // The About box is modal and holds the trigger below until it closes, so the checks are
        // queued to run inside it.
        QTimer::singleShot(100, [&] {
            auto* about = qobject_cast<CDG_AboutDialog*>(QApplication::activeModalWidget());
            QVERIFY(about);
            // Without it a failed check would leave the lambda with the box open, and the trigger
            // would not return.
            const auto close = qScopeGuard([about] { about->accept(); });  // also when a check fails
            const QImage img = about->grab().toImage();
            int blue = 0, black = 0;
            const QRect web = about->WebRect(), name = about->NameRect();
            for (int y = web.top(); y <= web.bottom(); ++y)
                for (int x = web.left(); x <= web.right(); ++x) blue += (img.pixel(x, y) & 0xFFFFFF) == 0x0000FFu;
            for (int y = name.top(); y <= name.bottom(); ++y)
                for (int x = name.left(); x <= name.right(); ++x) black += (img.pixel(x, y) & 0xFFFFFF) == 0u;
            QVERIFY2(blue > 20, "the web line in blue");
            QVERIFY2(black > 20, "the program name in black");
            // Every line fits its control (drawText clips a wider one to the control): the width of
            // the text in the font it is painted with, and ink of the line's colour inside.
            for (const CDG_AboutDialog::Line& line : about->Lines()) {
                // Two bounds hold at once: the text is no wider than its control, yet its font is
                // at least half as high. For a control 20 pixels high the font has 10 pixels or
                // more.
                const QFont font = CDG_AboutDialog::FittedFont(line.text, line.rect);
                const QFontMetrics m(font);
                QVERIFY2(m.horizontalAdvance(line.text) <= line.rect.width(), qPrintable(line.text));
                QVERIFY2(m.boundingRect(line.text).width() <= line.rect.width(), qPrintable(line.text));
                QVERIFY2(font.pixelSize() >= line.rect.height() / 2, qPrintable(line.text));  // not shrunk to nothing
                int ink = 0;
                for (int y = line.rect.top(); y <= line.rect.bottom(); ++y)
                    for (int x = line.rect.left(); x <= line.rect.right(); ++x) {
                        const QRgb c = img.pixel(x, y);
                        // Loose limits, since smoothed edges mix the text colour with the ground:
                        // dark grey counts as black, and strong blue with little red counts as
                        // blue.
                        ink += line.colour == Qt::black ? qGray(c) < 96 : qBlue(c) > 200 && qRed(c) < 96;
                    }
                QVERIFY2(ink > 20, qPrintable(line.text));
            }
            KeepShot(about, "about-box");
            QTest::mouseClick(about, Qt::LeftButton, Qt::NoModifier, web.center());
            QCOMPARE(opened_.size(), 1);
            QCOMPARE(opened_.front(), QUrl(CDG_AboutDialog::WebUrl()));
            checked = true;
        });
        frame.Action(ID_APP_ABOUT)->trigger();
        // A failed check in the lambda leaves checked false, and so does a box that did not open.
        QVERIFY(checked);
    }

    void developmentCommandsWriteIntoTheSampleFolderAndEscapeStopsTheSoak()
    {
        const QString folder = FilePath("agent");
        int32_t dummy;
        sGetRegValue(quarnel_settings::kKey, "SampleFolder", &dummy);
        // The development commands write below this folder, so the setting keeps them inside the
        // temporary one.
        QVERIFY(sSetRegValue(quarnel_settings::kKey, "SampleFolder", folder.toLocal8Bit().constData()));
        QVERIFY(sSetRegValue(quarnel_settings::kKey, "SoakPasses", 40));
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        frame.Action(ID_GENERATE_OSKEL_SAMPLE)->trigger();
        QCOMPARE(ReadAll(folder + "/oskel.nod").count('\n'), 52);
        frame.Action(ID_GENERATE_RANDOM_SAMPLE)->trigger();
        QCOMPARE(ReadAll(folder + "/test3e.nod").count('\n'), 1350);

        // Escape once the first pass is written: the soak stops in or after the pass it is in.
        QTimer escape;
        connect(&escape, &QTimer::timeout, [&] {
            // Waits for the first triangle file, so at least one pass is complete when Escape
            // comes. The timer stops itself, so the key is sent once.
            if (!QFile::exists(folder + "/DeruRira/DeruRiraTest00000000.tri")) return;
            escape.stop();
            QTest::keyClick(frame.view(), Qt::Key_Escape);
        });
        escape.start(20);
        frame.Action(ID_DERURIRA_TEST)->trigger();
        // entryList sorts by name, and the padded numbers make that the order of the passes, so
        // the front entry is pass 0.
        const QStringList tris = QDir(folder + "/DeruRira").entryList({"DeruRiraTest*.tri"});
        QVERIFY(!tris.isEmpty());
        QVERIFY2(tris.size() < 40, "Escape ended the soak test early");
        QCOMPARE(tris.front(), QString("DeruRiraTest00000000.tri"));
        // A pass stopped at a star leaves its node file without a triangle file.
        QVERIFY(QDir(folder + "/DeruRira").entryList({"DeruRiraTest*.nod"}).size() - tris.size() <= 1);
        QVERIFY(!frame.view()->busy());
    }

    void helpOpensThePageBesideTheProgram_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("page");
        // The country differs from the one in the menu test, so the choice has to rest on the
        // language.
        QTest::newRow("english") << QByteArray("en_GB.UTF-8") << QString("quarnel_e.html");
        QTest::newRow("japanese") << QByteArray("ja_JP.UTF-8") << QString("quarnel.html");
    }

    void helpOpensThePageBesideTheProgram()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, page);
        qputenv("LC_ALL", locale);
        CMainFrame frame;
        opened_.clear();
        QDir::setCurrent(QDir::tempPath());  // wherever the current folder is
        frame.Action(ID_HELP_QUARNEL)->trigger();
        QCOMPARE(opened_.size(), 1);
        const QString path = opened_.front().toLocalFile();
        QCOMPARE(path, QCoreApplication::applicationDirPath() + "/" + page);
        // The marker that ReadAll gives for a missing file has no "<html" in it, so this also
        // checks that the page is there.
        QVERIFY(ReadAll(path).contains("<html"));
    }

private:
    QString FilePath(const char* name) const { return QString::fromStdString(dir_.file(name)); }

    zel_test::TempDir dir_{"quarnel_gui"};
    QString settings_;
    QString sample_;
    QString box_log_;
    QList<QUrl> opened_;
};

int main(int argc, char** argv)
{
    // Mesa unloads its software driver when the last context goes; the leak checker then sees
    // the driver's process-wide caches as leaks of an unknown module. Keep it loaded.
    dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    // Tries a second place for the driver; neither result is used, so a system without it goes on
    // to the tests as well.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    QApplication app(argc, argv);
    QuarnelGuiTest test;
    // qExec gives 0 when the tests pass and another value when one fails, which becomes the exit
    // code.
    return QTest::qExec(&test, argc, argv);
}
#include "gui_qtest.moc"
