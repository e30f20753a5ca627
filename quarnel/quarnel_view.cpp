#include "quarnel_view.h"

#include <GL/gl.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdio>

#include "construct_job.h"
#include "dev_commands.h"
#include "library_deps.h"
#include "prog_status_bar.h"
#include "quarnel_settings.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

constexpr qint64 kFrameMillis = 33;  // about 30 pictures a second

// The status bar of the window as the construction's status sink.
class WindowStatusSink : public StatusSink {
public:
    WindowStatusSink(CProgStatusBar* bar, QWidget* owner) : bar_(bar), owner_(owner) { timer_.start(); }
    void PaneText(int pane, const std::string& text) override { bar_->SetPaneText(pane, QString::fromStdString(text)); }
    void ProgressRange(int lo, int hi) override { bar_->SetRange(lo, hi); }
    void ProgressPos(int pos) override { bar_->SetPos(pos); }
    void Flush(bool force) override
    {
        if (!force && timer_.elapsed() < std::max<qint64>(kFrameMillis, 3 * cost_)) return;
        QElapsedTimer cost;
        cost.start();
        bar_->UpdateNow();
        // Keeps the window painted while the construction holds the event loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        cost_ = cost.elapsed();
        timer_.restart();
    }
    void Message(const std::string& text) override
    {
        StatusSink::Message(text);
        ZelMessageBox(owner_, text.c_str(), "Quarnel", MB_OK | MB_ICONEXCLAMATION);
    }

private:
    CProgStatusBar* bar_;
    QWidget* owner_;
    QElapsedTimer timer_;
    qint64 cost_ = 0;
};

struct BusyScope {
    explicit BusyScope(bool* flag) : flag_(flag) { *flag_ = true; }
    ~BusyScope() { *flag_ = false; }
    bool* flag_;
};

}  // namespace

QString AskNodeFile(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("nod");
    dialog.setNameFilters({"Node files (*.nod)", "All files (*)"});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

CQuarnelView::CQuarnelView(CProgStatusBar* status, QWidget* parent) : QOpenGLWidget(parent), status_(status)
{
    setObjectName("quarnelView");
    setFocusPolicy(Qt::StrongFocus);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(format);
    ask_node_file = [this] { return AskNodeFile(this); };
    last_present_.start();
    canvas_.Reset(600, 600);
}

CQuarnelView::~CQuarnelView()
{
    if (context()) {
        makeCurrent();
        scene_.Release();
        doneCurrent();
    }
}

int CQuarnelView::PixelWidth() const { return std::max(1, static_cast<int>(width() * devicePixelRatioF())); }
int CQuarnelView::PixelHeight() const { return std::max(1, static_cast<int>(height() * devicePixelRatioF())); }

void CQuarnelView::initializeGL()
{
    canvas_.Reset(PixelWidth(), PixelHeight());
    for (int i = 0; i < 3; ++i) status_->SetPaneText(i, QString());
}

void CQuarnelView::resizeGL(int w, int h) { glViewport(0, 0, w, h); }

void CQuarnelView::paintGL()
{
    const int w = PixelWidth(), h = PixelHeight();
    if (bitmap_mode_) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, w, h);
        const CBitmap& bmp = canvas_.Bitmap();
        if (bmp.Bits() && bmp.BitsPerPixel() == 32) {
            // The bitmap's top-left corner at the window's top-left corner, rows going down.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, bmp.Width());
            glRasterPos2f(-1.0f, 1.0f);
            glPixelZoom(1.0f, -1.0f);
            glDrawPixels(std::min(bmp.Width(), w), std::min(bmp.Height(), h), GL_BGRA, GL_UNSIGNED_BYTE, bmp.Bits());
            glPixelZoom(1.0f, 1.0f);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        glFlush();
        return;
    }
    scene_.Render(w, h);
    ShowStatusTexts();
}

void CQuarnelView::ShowStatusTexts()
{
    status_->SetPaneText(0, QString::fromStdString(scene_.camera.AzimuthText()));
    status_->SetPaneText(1, QString::fromStdString(scene_.camera.ElevationText()));
    QString pane2 = QString::fromStdString(scene_.camera.FieldAngleText());
    if (scene_.skipped_triangles > 0)
        pane2 += QString(" - %1 %2 skipped")
                     .arg(scene_.skipped_triangles)
                     .arg(scene_.skipped_triangles == 1 ? "triangle" : "triangles");
    status_->SetPaneText(2, pane2);
}

void CQuarnelView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && busy_) {
        stop_requested_ = true;
        return;
    }
    bool nav = true;
    switch (event->key()) {
        case Qt::Key_Left:
            scene_.camera.Key(NavKey::Left);
            break;
        case Qt::Key_Right:
            scene_.camera.Key(NavKey::Right);
            break;
        case Qt::Key_Up:
            scene_.camera.Key(NavKey::Up);
            break;
        case Qt::Key_Down:
            scene_.camera.Key(NavKey::Down);
            break;
        case Qt::Key_F1:
            scene_.camera.Key(NavKey::F1);
            break;
        case Qt::Key_F2:
            scene_.camera.Key(NavKey::F2);
            break;
        default:
            nav = false;
            break;
    }
    if (nav) {
        update();
        event->accept();
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void CQuarnelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) update();
    QOpenGLWidget::mousePressEvent(event);
}

void CQuarnelView::PresentMonitor(bool force)
{
    // At most about 30 pictures a second, and never more than a quarter of the time: on a
    // slow (software) OpenGL a picture can take longer than a frame.
    if (!force && last_present_.elapsed() < std::max<qint64>(kFrameMillis, 3 * present_cost_)) return;
    QElapsedTimer cost;
    cost.start();
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    present_cost_ = cost.elapsed();
    last_present_.restart();
}

void CQuarnelView::OnToggleMonitor() { monitor_ = !monitor_; }

std::string CQuarnelView::ConstructFile(const std::string& node_path, bool convex_hull)
{
    BusyScope busy(&busy_);
    bitmap_mode_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string warning;
    ZelTinOptions options = quarnel_settings::EngineOptions(&warning);
    options.convex_hull = convex_hull;
    WindowStatusSink sink(status_, this);
    if (!warning.empty()) std::fprintf(stderr, "quarnel: %s\n", warning.c_str());
    status_->SetProgressPane(3);
    ConstructObserver observer(&sink, &canvas_, PixelWidth(), PixelHeight());
    observer.monitor_on = [this] { return monitor_; };
    observer.present = [this](bool force) { PresentMonitor(force); };
    const ConstructOutcome out = RunConstruct(node_path, TrianglePathFor(node_path), options, &observer, &sink);
    QApplication::restoreOverrideCursor();

    // What was built, in the two panes the construction leaves empty.
    char points[96], triangles[96];
    std::snprintf(points, sizeof points, "%d points, %d duplicates", out.points_read, out.report.duplicates_removed);
    std::snprintf(triangles, sizeof triangles, "%d triangles%s%s%s", out.triangles_written,
                  out.report.engine.empty() ? "" : " (", out.report.engine.c_str(),
                  out.report.engine.empty() ? "" : ")");
    status_->SetPaneText(1, points);
    status_->SetPaneText(2, QString::fromStdString(out.failure.empty() ? std::string(triangles) : out.failure));
    // The old triangle file is kept; the cause goes where the engine notes go.
    if (!out.failure.empty() && out.tri_file_written == false && out.tri_write_error == 0)
        std::fprintf(stderr, "quarnel: %s\n", out.failure.c_str());
    const std::string summary = std::string(points) + ", " + triangles;
    if (!out.report.engine.empty())
        std::fprintf(stderr, "quarnel: %s: %s engine%s%s\n", node_path.c_str(), out.report.engine.c_str(),
                     out.report.note.empty() ? "" : " - ", out.report.note.c_str());
    update();
    return summary;
}

void CQuarnelView::OnConstruct(bool convex_hull)
{
    if (busy_) return;
    const QString path = ask_node_file();
    if (path.isEmpty()) return;
    ConstructFile(QFile::encodeName(path).toStdString(), convex_hull);
}

void CQuarnelView::DrawFile(const std::string& node_path, int style)
{
    bitmap_mode_ = false;
    std::vector<Cp_dbl3> points;
    std::vector<Cp_dtri> triangles;
    bLoadNodeFile_TRI(node_path.c_str(), &points);
    bLoadTriFile_TRI(TrianglePathFor(node_path).c_str(), &triangles);
    makeCurrent();
    scene_.Build(std::move(points), triangles, style);
    doneCurrent();
    if (scene_.skipped_triangles > 0)
        std::fprintf(stderr, "quarnel: %s: %d triangles skipped (node index outside the node file)\n",
                     TrianglePathFor(node_path).c_str(), scene_.skipped_triangles);
    update();
}

void CQuarnelView::OnDraw(int style)
{
    if (busy_) return;
    const QString path = ask_node_file();
    if (path.isEmpty()) return;
    DrawFile(QFile::encodeName(path).toStdString(), style);
}

void CQuarnelView::OnGenerateRandomSample()
{
    if (busy_) return;
    const std::string folder = quarnel_settings::SampleFolder();
    QDir().mkpath(QString::fromStdString(folder));
    GenerateRandomSample_TRI((folder + "/test3e.nod").c_str());
}

void CQuarnelView::OnGenerateOskelSample()
{
    if (busy_) return;
    const std::string folder = quarnel_settings::SampleFolder();
    QDir().mkpath(QString::fromStdString(folder));
    WriteOskelSample(folder + "/oskel.nod");
}

void CQuarnelView::OnSoakTest()
{
    if (busy_) return;
    BusyScope busy(&busy_);
    stop_requested_ = false;
    bitmap_mode_ = true;
    std::string warning;
    const ZelTinOptions options = quarnel_settings::EngineOptions(&warning);
    WindowStatusSink sink(status_, this);
    status_->SetProgressPane(3);
    ConstructObserver observer(&sink, &canvas_, PixelWidth(), PixelHeight());
    observer.monitor_on = [this] { return monitor_; };
    observer.present = [this](bool force) { PresentMonitor(force); };
    setFocus();
    const std::string folder = quarnel_settings::SampleFolder() + "/DeruRira";
    QDir().mkpath(QString::fromStdString(folder));
    RunSoak(
        folder, quarnel_settings::SoakPasses(), options, &observer, &sink,
        [this] {
            // Between passes the user may press Escape to stop.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return !stop_requested_;
        },
        [this](const SoakPass&) { PresentMonitor(true); });
}

void CQuarnelView::OnPolygonTriangulation()
{
    if (busy_) return;
    std::vector<Cp_dtri> triangles;
    RunPolygonTest(&triangles);
}
