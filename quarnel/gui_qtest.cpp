// The workbench window driven as a person uses it: menus, the file dialog, keys, Help.
#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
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

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing " + path.toUtf8() + ">";
    return f.readAll();
}

QStringList MenuTexts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

// Answers the next file dialog with path, typed into its file name box.
void AnswerFileDialog(const QString& path)
{
    QTimer::singleShot(50, [path] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((dialog = qobject_cast<QFileDialog*>(w)) && dialog->isVisible()) break;
        if (!dialog || !dialog->isVisible()) {
            AnswerFileDialog(path);  // not open yet
            return;
        }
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

int CountColour(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

}  // namespace

class QuarnelGuiTest : public QObject {
    Q_OBJECT

public slots:
    void RecordUrl(const QUrl& url) { opened_.append(url); }

private slots:
    void initTestCase()
    {
        settings_ = FilePath("registry.txt");
        qputenv("ZEL_SETTINGS_FILE", settings_.toLocal8Bit());
        sample_ = FilePath("oskel.nod");
        QVERIFY(WriteOskelSample(sample_.toStdString()));
        QDesktopServices::setUrlHandler("file", this, "RecordUrl");
        QDesktopServices::setUrlHandler("http", this, "RecordUrl");
        // Message boxes are answered by script and logged.
        box_log_ = FilePath("boxes.log");
        qputenv("ZEL_MESSAGE_BOX", "script:1");
        qputenv("ZEL_MESSAGE_BOX_LOG", box_log_.toLocal8Bit());
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("http");
    }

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
        qputenv("LC_ALL", locale);
        CMainFrame frame;
        QCOMPARE(MenuTexts(frame.findChild<QMenu*>("menuTerrain")), terrain);
        QCOMPARE(MenuTexts(frame.findChild<QMenu*>("menuDraw")), draw);
        QCOMPARE(MenuTexts(frame.findChild<QMenu*>("menuHelp")), (QStringList{"Quarnel Help", "&About Quarnel..."}));
        QStringList titles;
        for (QAction* a : frame.menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, (QStringList{"Terrain", "Draw", "&Help"}));
        // The development commands are handled but not in any menu.
        for (int command : kDevelopmentCommands) {
            QAction* a = frame.Action(command);
            QVERIFY(a);
            for (QMenu* m : frame.findChildren<QMenu*>()) QVERIFY(!m->actions().contains(a));
        }
    }

    void firstStartUsesTheDefaultPlacement()
    {
        zel_test::TempDir fresh("quarnel_gui");
        qputenv("ZEL_SETTINGS_FILE", QByteArray::fromStdString(fresh.file("empty.txt")));
        {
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
            QTRY_COMPARE(frame->size(), QSize(640, 480));
            QTRY_COMPARE(frame->pos(), QPoint(150, 120));
            frame->close();
        }
        CMainFrame again;
        QCOMPARE(again.pos(), QPoint(150, 120));
        QCOMPARE(again.size(), QSize(640, 480));
        quarnel_settings::SavePlacement(quarnel_settings::Placement());
    }

    void constructThroughTheFileDialog()
    {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QAction* monitor = frame.Action(ID_DISPLAY_MONITOR);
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
        QVERIFY(bLoadNodeFile_TRI(sample_.toLocal8Bit().constData(), &spatial));
        std::vector<Cp_dbl2> planar;
        ConvertPntList(&spatial, &planar);
        std::vector<Cp_dtri> expected;
        ZelTinReport report;
        bConstructTin_TRI(&planar, &expected, quarnel_settings::EngineOptions(nullptr), nullptr, &report);
        const QString reference = FilePath("reference.tri");
        QVERIFY(bSaveTriFile_TRI(reference.toLocal8Bit().constData(), &expected));
        QCOMPARE(ReadAll(tri), ReadAll(reference));
        QVERIFY2(!expected.empty(), "the sample gives triangles");

        // The monitor: hull in (155,155,0), the points red, the stars' pens.
        const QImage& img = frame.view()->canvas().Image();
        QVERIFY(CountColour(img, qRgb(155, 155, 0)) > 52 * 16);
        QVERIFY(CountColour(img, qRgb(255, 0, 0)) > 52 * 16);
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
        QTest::keyClick(view, Qt::Key_Left);
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:271.0(DEG)-Left/Right Key"));
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        QTRY_COMPARE(bar->PaneText(0), QString("Azimuth:269.0(DEG)-Left/Right Key"));
        for (int i = 0; i < 50; ++i) QTest::keyClick(view, Qt::Key_Up);
        QTRY_COMPARE(bar->PaneText(1), QString("Elevation Angle:89.0(DEG)-Up/Down Key"));
        for (int i = 0; i < 100; ++i) QTest::keyClick(view, Qt::Key_Down);
        QTRY_COMPARE(bar->PaneText(1), QString("Elevation Angle:1.0(DEG)-Up/Down Key"));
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
        QTRY_COMPARE(bar->PaneText(2), QString("Field Angle:45.0(DEG)-F1/F2 Key - 1 triangle skipped"));
    }

    void aboutBoxPaintsItsLinesAndOpensTheWebAddress()
    {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        opened_.clear();
        bool checked = false;
        QTimer::singleShot(100, [&] {
            auto* about = qobject_cast<CDG_AboutDialog*>(QApplication::activeModalWidget());
            QVERIFY(about);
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
                const QFont font = CDG_AboutDialog::FittedFont(line.text, line.rect);
                const QFontMetrics m(font);
                QVERIFY2(m.horizontalAdvance(line.text) <= line.rect.width(), qPrintable(line.text));
                QVERIFY2(m.boundingRect(line.text).width() <= line.rect.width(), qPrintable(line.text));
                QVERIFY2(font.pixelSize() >= line.rect.height() / 2, qPrintable(line.text));  // not shrunk to nothing
                int ink = 0;
                for (int y = line.rect.top(); y <= line.rect.bottom(); ++y)
                    for (int x = line.rect.left(); x <= line.rect.right(); ++x) {
                        const QRgb c = img.pixel(x, y);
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
        QVERIFY(checked);
    }

    void developmentCommandsWriteIntoTheSampleFolderAndEscapeStopsTheSoak()
    {
        const QString folder = FilePath("agent");
        int32_t dummy;
        sGetRegValue(quarnel_settings::kKey, "SampleFolder", &dummy);
        QVERIFY(sSetRegValue(quarnel_settings::kKey, "SampleFolder", folder.toLocal8Bit().constData()));
        QVERIFY(sSetRegValue(quarnel_settings::kKey, "SoakPasses", 40));
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));

        frame.Action(ID_GENERATE_OSKEL_SAMPLE)->trigger();
        QCOMPARE(ReadAll(folder + "/oskel.nod").count('\n'), 52);
        frame.Action(ID_GENERATE_RANDOM_SAMPLE)->trigger();
        QCOMPARE(ReadAll(folder + "/test3e.nod").count('\n'), 1350);

        QTimer::singleShot(400, [&] { QTest::keyClick(frame.view(), Qt::Key_Escape); });
        frame.Action(ID_DERURIRA_TEST)->trigger();
        const QStringList tris = QDir(folder + "/DeruRira").entryList({"DeruRiraTest*.tri"});
        QVERIFY(!tris.isEmpty());
        QVERIFY2(tris.size() < 40, "Escape ended the soak test early");
        QCOMPARE(tris.front(), QString("DeruRiraTest00000000.tri"));
        QVERIFY(!frame.view()->busy());
    }

    void helpOpensThePageBesideTheProgram_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("page");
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
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    QApplication app(argc, argv);
    QuarnelGuiTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "gui_qtest.moc"
