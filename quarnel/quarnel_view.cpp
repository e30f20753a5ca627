/*
 * Shows either the picture of a running construction or the OpenGL scene of a node file, and
 * carries out the menu commands on them. A construction runs on a worker thread while the window's
 * thread stays in a nested event loop; the worker leaves texts, progress and pixels behind locks
 * and atomic flags, and a timer on the window's thread collects them. bitmap_mode_ decides which
 * of the two pictures paintGL draws: a construction sets it, DrawFile clears it. As the nested
 * loop still delivers menu commands, those that construct, draw, save or write samples return at
 * once while busy_ is set.
 */
#include "quarnel_view.h"

#include <GL/gl.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>

#include "batch.h"
#include "construct_job.h"
#include "dev_commands.h"
#include "library_deps.h"
#include "prog_status_bar.h"
#include "quarnel_settings.h"
#include "scene_picture.h"

#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

constexpr int kShowMillis = 30;  // the window shows the construction's state about 30 times a second

// The construction's status texts and progress, handed from the worker to the window: the
// worker stores them, the window's timer shows them.
class WindowStatusSink : public StatusSink {
public:
    WindowStatusSink(CProgStatusBar* bar, QWidget* owner) : bar_(bar), owner_(owner) {}
    void PaneText(int pane, const std::string& text) override
    {
        // The arrays have three entries, for the text panes 0 to 2; pane 3 holds the progress bar.
        if (pane < 0 || pane >= 3) return;
        std::lock_guard<std::mutex> lock(mutex_);
        // A later text replaces one not shown yet, so a fast worker never queues up work for the
        // window.
        texts_[pane] = text;
        text_set_[pane] = true;
    }
    void ProgressRange(int lo, int hi) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lo_ = lo;
        hi_ = hi;
        range_set_ = true;
    }
    void ProgressPos(int pos) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pos_ = pos;
        pos_set_ = true;
    }
    void Message(const std::string& text) override
    {
        // On the window's own thread the box is shown directly, because a blocking queued call to
        // the same thread would wait for itself for ever. From the worker the call blocks until
        // the user closes the box. mutex_ is not held here, so the timer can go on calling Show
        // while the box is open.
        StatusSink::Message(text);
        auto show = [this, text] { ZelMessageBox(owner_, text.c_str(), "Quarnel", MB_OK | MB_ICONEXCLAMATION); };
        if (QThread::currentThread() == owner_->thread())
            show();
        else
            QMetaObject::invokeMethod(owner_, show, Qt::BlockingQueuedConnection);
    }
    // On the window's thread: shows what changed since the last call.
    void Show()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < 3; ++i)
            if (text_set_[i]) bar_->SetPaneText(i, QString::fromStdString(texts_[i]));
        // The range goes to the bar before the position, so that a new position is set with its
        // new limits already in place.
        if (range_set_) bar_->SetRange(lo_, hi_);
        if (pos_set_) bar_->SetPos(pos_);
        text_set_[0] = text_set_[1] = text_set_[2] = range_set_ = pos_set_ = false;
    }

private:
    CProgStatusBar* bar_;
    QWidget* owner_;
    std::mutex mutex_;
    std::string texts_[3];
    bool text_set_[3] = {false, false, false};
    int lo_ = 0, hi_ = 0, pos_ = 0;
    bool range_set_ = false, pos_set_ = false;
};

// The construction's observer on the worker: draws into the canvas under its lock, stops when
// Escape was pressed, and moves the progress bar while the finished stars are drawn at the end.
class WindowObserver : public ConstructObserver {
public:
    WindowObserver(StatusSink* sink, MonitorCanvas* canvas, int width, int height, std::mutex* canvas_mutex,
                   const std::atomic<bool>* cancel)
        : ConstructObserver(sink, canvas, width, height), sink_(sink), mutex_(canvas_mutex), cancel_(cancel)
    {
    }
    // Read on the worker while the window's thread may set it, hence the atomic flag.
    bool Cancelled() override { return cancel_->load(); }
    void ProgressPos(int pos) override
    {
        // Position 0 marks the start of a count, so the stars are counted from there again.
        if (pos == 0) stars_ = 0;
        ConstructObserver::ProgressPos(pos);
    }
    void PrepareMonitor(const std::vector<Cp_dbl2>& points, int count) override
    {
        std::lock_guard<std::mutex> lock(*mutex_);
        ConstructObserver::PrepareMonitor(points, count);
    }
    void Star(const std::vector<Cp_dbl2>& points, int count, const int* ring, int k) override
    {
        {
            // The inner block releases the canvas before the progress is stored, so the canvas
            // lock and the sink's lock are not held together here. Progress goes out when the low
            // ten bits of the count are zero, at 1024, 2048, 3072 stars and so on, which keeps the
            // sink's lock out of most calls.
            std::lock_guard<std::mutex> lock(*mutex_);
            ConstructObserver::Star(points, count, ring, k);
        }
        // With the monitor on, the driver moves the bar star by star itself.
        if ((++stars_ & 1023) == 0 && !MonitorOn()) sink_->ProgressPos(stars_);
    }
    void PocketTriangles(const std::vector<Cp_dbl2>& points, const Cp_dtri* tris, size_t n) override
    {
        std::lock_guard<std::mutex> lock(*mutex_);
        ConstructObserver::PocketTriangles(points, tris, n);
    }

private:
    StatusSink* sink_;
    std::mutex* mutex_;
    const std::atomic<bool>* cancel_;
    int stars_ = 0;
};

// Holds the flag true for the life of the scope and clears it on the way out, also when
// RunConstructionJob rethrows a worker's exception. It clears the flag instead of restoring the
// old value, so two scopes on one flag must not be nested.
struct BusyScope {
    explicit BusyScope(bool* flag) : flag_(flag) { *flag_ = true; }
    ~BusyScope() { *flag_ = false; }
    bool* flag_;
};

QString AskPictureFile(QWidget* parent)
{
    QFileDialog dialog(parent, "Save Picture");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no suffix: "map" becomes "map.png".
    dialog.setDefaultSuffix("png");
    dialog.setNameFilters({"PNG pictures (*.png)", "JPEG pictures (*.jpg *.jpeg)"});
    // Cancelling and an empty selection both give an empty string, which the callers take as "do
    // nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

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
    // The drawing uses fixed-function calls such as glMatrixMode and glDrawPixels, which need a
    // compatibility context. The format has to be set before the widget creates its context, so it
    // is done in the constructor.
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
    ask_picture_file = [this] { return AskPictureFile(this); };
    // A provisional size: initializeGL sets the real one when the pixel size of the window is
    // known.
    canvas_.Reset(600, 600);
}

CQuarnelView::~CQuarnelView()
{
    // Without a context initializeGL has not run and there is nothing to release. Otherwise the
    // scene's GL objects must go while their context is current, and that context ends with the
    // base class, after this body.
    if (context()) {
        makeCurrent();
        scene_.Release();
        doneCurrent();
    }
}

// Device pixels, not Qt's logical ones: a width of 800 at a ratio of 1.5 gives 1200. The minimum
// of 1 keeps later divisions by the size valid for a collapsed window.
int CQuarnelView::PixelWidth() const { return std::max(1, static_cast<int>(width() * devicePixelRatioF())); }
int CQuarnelView::PixelHeight() const { return std::max(1, static_cast<int>(height() * devicePixelRatioF())); }

void CQuarnelView::initializeGL()
{
    {
        std::lock_guard<std::mutex> lock(canvas_mutex_);
        canvas_.Reset(PixelWidth(), PixelHeight());
    }
    for (int i = 0; i < 3; ++i) status_->SetPaneText(i, QString());
}

void CQuarnelView::resizeGL(int w, int h) { glViewport(0, 0, w, h); }

void CQuarnelView::PaintMonitor(int w, int h)
{
    // The scene's Render leaves depth testing on, and lighting too after facets. Both would act on
    // the drawn pixels, so they are switched off here. The identity matrices make (-1, 1) the
    // top-left corner of the window.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, w, h);
    // Held until the function returns: the worker must not draw into the bitmap or replace it
    // while glDrawPixels reads its memory.
    std::lock_guard<std::mutex> lock(canvas_mutex_);
    const CBitmap& bmp = canvas_.Bitmap();
    // Without a 32-bit bitmap the window just stays white.
    if (bmp.Bits() && bmp.BitsPerPixel() == 32) {
        // The bitmap's top-left corner at the window's top-left corner, rows going down.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The row length lets a part of each row be drawn. With a bitmap 1200 wide and a window
        // 800 wide, 800 pixels are taken from a row and the next row still starts 1200 pixels
        // further on.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, bmp.Width());
        // This point lies exactly on the edge of the clip volume, which still counts as inside. A
        // raster position outside it would be invalid and glDrawPixels would draw nothing.
        glRasterPos2f(-1.0f, 1.0f);
        glPixelZoom(1.0f, -1.0f);
        glDrawPixels(std::min(bmp.Width(), w), std::min(bmp.Height(), h), GL_BGRA, GL_UNSIGNED_BYTE, bmp.Bits());
        // Zoom and row length are state of the context, so they go back to GL's defaults for
        // whatever is drawn next.
        glPixelZoom(1.0f, 1.0f);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glFlush();
}

void CQuarnelView::paintGL()
{
    if (bitmap_mode_) {
        PaintMonitor(PixelWidth(), PixelHeight());
        return;
    }
    scene_.Render(PixelWidth(), PixelHeight());
    // The texts are read after the scene is drawn, so the panes match the picture. In monitor mode
    // they are left alone, since the construction writes to the same panes.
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
    // Escape is taken here just while a job runs; at other times it goes on to the base class.
    if (event->key() == Qt::Key_Escape && busy_) {
        RequestCancel();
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
    setFocus(Qt::MouseFocusReason);
    // The middle button, or the left one with Shift, pans; the left button alone turns. A drag
    // cannot start over the monitor picture, which has no camera.
    const bool pan = event->button() == Qt::MiddleButton ||
                     (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (!bitmap_mode_ && (pan || event->button() == Qt::LeftButton)) {
        drag_ = pan ? Drag::Pan : Drag::Turn;
        last_mouse_ = event->position();
        event->accept();
        return;
    }
    QOpenGLWidget::mousePressEvent(event);
}

void CQuarnelView::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_ == Drag::None || bitmap_mode_) {
        QOpenGLWidget::mouseMoveEvent(event);
        return;
    }
    // The step is measured from the last event and not from the press, so the small moves add up
    // in the camera.
    const QPointF d = event->position() - last_mouse_;
    last_mouse_ = event->position();
    if (drag_ == Drag::Turn) {
        scene_.camera.Drag(d.x(), d.y());
    } else {
        // Pan converts window pixels to data units and works with device pixels, while Qt reports
        // logical ones: at a ratio of 2 a move of 10 is passed on as 20.
        const double dpr = devicePixelRatioF();
        scene_.Pan(d.x() * dpr, d.y() * dpr, PixelWidth(), PixelHeight());
    }
    update();
    event->accept();
}

void CQuarnelView::mouseReleaseEvent(QMouseEvent* event)
{
    drag_ = Drag::None;
    QOpenGLWidget::mouseReleaseEvent(event);
}

void CQuarnelView::wheelEvent(QWheelEvent* event)
{
    if (bitmap_mode_ || event->angleDelta().y() == 0) {
        QOpenGLWidget::wheelEvent(event);
        return;
    }
    // 120 units a notch; finer wheels and touch pads turn the field angle by parts of a step.
    scene_.camera.Wheel(event->angleDelta().y() / 120.0);
    update();
    event->accept();
}

void CQuarnelView::RunConstructionJob(const std::function<void(ConstructObserver*, StatusSink*)>& job)
{
    // Must be cleared before the worker starts, or an Escape from the previous run would stop this
    // one at once.
    cancel_requested_ = false;
    bitmap_mode_ = true;
    setFocus(Qt::OtherFocusReason);  // where Escape goes
    status_->SetProgressPane(3);
    // The sink and the observer live on this stack frame and are used by the worker, so the join
    // below must come before the function ends, whatever the outcome.
    WindowStatusSink sink(status_, this);
    WindowObserver observer(&sink, &canvas_, PixelWidth(), PixelHeight(), &canvas_mutex_, &cancel_requested_);
    // Asked during the run, so switching the monitor takes effect in a construction already under
    // way.
    observer.monitor_on = [this] { return monitor_.load(); };
    observer.present = [this](bool) { canvas_changed_ = true; };
    // The canvas outlives this call but the hook refers to the local sink. The guard takes the
    // hook off on each way out, the rethrow included, and runs before the sink is destroyed.
    canvas_.progress = [&sink](int done) { sink.ProgressPos(done); };
    const auto unhook = qScopeGuard([this] { canvas_.progress = nullptr; });
    QTimer show;
    // Runs on the window's thread. The exchange reads and clears the flag in one step, so a change
    // made by the worker in between is kept for the next tick, and many changes cost one repaint.
    connect(&show, &QTimer::timeout, this, [&] {
        sink.Show();
        if (canvas_changed_.exchange(false)) update();
    });
    show.start(kShowMillis);

    QEventLoop loop;
    // An exception that left the thread function would end the program, so it is carried over in
    // this pointer. The worker writes it and this thread reads it after the join, which is why it
    // needs no lock.
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            job(&observer, &sink);
        } catch (...) {
            failure = std::current_exception();
        }
        // The quit is queued and not called directly: a worker that finishes before exec() starts
        // would otherwise quit a loop that is not running yet, and exec() would then wait for
        // ever.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    show.stop();
    // Shows what the worker stored after the last tick, such as the final progress.
    sink.Show();
    update();
    if (failure) std::rethrow_exception(failure);
}

void CQuarnelView::OnToggleMonitor() { monitor_ = !monitor_.load(); }

std::string CQuarnelView::ConstructFile(const std::string& node_path, bool convex_hull)
{
    BusyScope busy(&busy_);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string warning;
    ZelTinOptions options = quarnel_settings::EngineOptions(&warning);
    // The caller's choice replaces whatever the settings gave for the hull.
    options.convex_hull = convex_hull;
    if (!warning.empty()) std::fprintf(stderr, "quarnel: %s\n", warning.c_str());
    ConstructOutcome out;
    const std::string tri = TrianglePathFor(node_path);
    // Captured by reference, which holds because RunConstructionJob does not return before the
    // worker has ended; out is read after that.
    RunConstructionJob([&](ConstructObserver* observer, StatusSink* sink) {
        out = RunConstruct(node_path, tri, options, observer, sink);
    });
    QApplication::restoreOverrideCursor();
    emit nodeFileShown(QFile::decodeName(node_path.c_str()));

    // A cancelled run reports whether a triangle file is present and returns before the counts are
    // formatted.
    if (out.report.status == ZelTinStatus::Cancelled) {
        status_->SetPaneText(0, "Construction cancelled");
        status_->SetPaneText(1, QFileInfo::exists(QFile::decodeName(tri.c_str())) ? "triangle file left as it was"
                                                                                  : "no triangle file written");
        status_->SetPaneText(2, QString());
        status_->SetPos(0);
        return "cancelled";
    }
    // What was built, in the two panes the construction leaves empty.
    char points[96], triangles[96];
    std::snprintf(points, sizeof points, "%d points, %d duplicates", out.points_read, out.report.duplicates_removed);
    std::snprintf(triangles, sizeof triangles, "%d triangles%s%s%s", out.triangles_written,
                  out.report.engine.empty() ? "" : " (", out.report.engine.c_str(),
                  out.report.engine.empty() ? "" : ")");
    status_->SetPaneText(1, points);
    // A failure takes the place of the triangle count in the pane, while the returned summary
    // still carries the counts.
    status_->SetPaneText(2, QString::fromStdString(out.failure.empty() ? std::string(triangles) : out.failure));
    // The old triangle file is kept; the cause goes where the engine notes go.
    if (!out.failure.empty() && out.tri_file_written == false && out.tri_write_error == 0)
        std::fprintf(stderr, "quarnel: %s\n", out.failure.c_str());
    const std::string summary = std::string(points) + ", " + triangles;
    if (!out.report.engine.empty())
        std::fprintf(stderr, "quarnel: %s: %s engine%s%s\n", node_path.c_str(), out.report.engine.c_str(),
                     out.report.note.empty() ? "" : " - ", out.report.note.c_str());
    return summary;
}

void CQuarnelView::OnConstruct(bool convex_hull)
{
    // Tested before the dialog opens: the nested loop of a running job still delivers menu
    // commands, and a second job would share its canvas and cancel flag.
    if (busy_) return;
    const QString path = ask_node_file();
    if (path.isEmpty()) return;
    ConstructFile(QFile::encodeName(path).toStdString(), convex_hull);
}

// Makes no busy test of its own, unlike OnDraw and OpenNodeFile, which return before they reach it
// when a job is running.
void CQuarnelView::DrawFile(const std::string& node_path, int style)
{
    bitmap_mode_ = false;
    std::vector<Cp_dbl3> points;
    std::vector<Cp_dtri> triangles;
    bLoadNodeFile_TRI(node_path.c_str(), &points);
    bLoadTriFile_TRI(TrianglePathFor(node_path).c_str(), &triangles);
    // The points are moved in because Build scales their heights in place. It makes no GL calls,
    // so no context has to be current; the mesh reaches the buffers at the next paint.
    scene_.Build(std::move(points), triangles, style, PixelWidth(), PixelHeight());
    if (scene_.skipped_triangles > 0)
        std::fprintf(stderr, "quarnel: %s: %d triangles skipped (node index outside the node file)\n",
                     TrianglePathFor(node_path).c_str(), scene_.skipped_triangles);
    ShowDrawing();
    emit nodeFileShown(QFile::decodeName(node_path.c_str()));
}

void CQuarnelView::ShowDrawing()
{
    // The keys work at once, without a click into the view first.
    setFocus(Qt::OtherFocusReason);
    update();
}

void CQuarnelView::OnDraw(int style)
{
    if (busy_) return;
    const QString path = ask_node_file();
    if (path.isEmpty()) return;
    DrawFile(QFile::encodeName(path).toStdString(), style);
}

bool CQuarnelView::OpenNodeFile(const std::string& node_path)
{
    if (busy_) return false;
    const QString shown = QFile::decodeName(node_path.c_str());
    const QFileInfo info(shown);
    // Both tests are needed: isFile() is also true for a file that may not be read, and opening a
    // stream can succeed on a directory.
    std::ifstream probe(node_path);
    if (!info.isFile() || !probe) {
        const QString text = QString("Cannot open the node file %1").arg(shown);
        status_->SetPaneText(0, text);
        ZelMessageBox(this, text.toUtf8().constData(), "Quarnel", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::string tri = TrianglePathFor(node_path);
    // An existing triangle file is drawn as it is; its age is not compared with that of the node
    // file. After a construction the file itself is looked for again, which covers a cancelled run
    // and a failed write alike.
    if (!QFileInfo(QFile::decodeName(tri.c_str())).isFile()) {
        ConstructFile(node_path, false);
        if (!QFileInfo(QFile::decodeName(tri.c_str())).isFile()) return false;  // cancelled, or not written
    }
    DrawFile(node_path, STYLE_3D_FACETS);
    return true;
}

void CQuarnelView::OnFitToView()
{
    if (bitmap_mode_) return;
    scene_.FitToView(PixelWidth(), PixelHeight());
    update();
}

bool CQuarnelView::SavePictureFile(const std::string& path, std::string* reason)
{
    QImage picture;
    if (bitmap_mode_) {
        // The picture is taken under the lock that the worker's drawing uses, so it cannot show a
        // half-drawn star.
        std::lock_guard<std::mutex> lock(canvas_mutex_);
        picture = canvas_.Image();
    } else {
        // The window's context must not be current while the off-screen one renders.
        doneCurrent();
        // The scene is rendered at the window's pixel size. On failure the reason is read and
        // extended, so the caller must pass a valid pointer.
        if (!RenderScenePicture(scene_, PixelWidth(), PixelHeight(), &picture, reason)) {
            *reason = "no off-screen OpenGL: " + *reason;
            return false;
        }
    }
    return SaveBatchPicture(picture, path, reason);
}

void CQuarnelView::OnSavePicture()
{
    if (busy_) return;
    const QString path = ask_picture_file();
    if (path.isEmpty()) return;
    std::string reason;
    if (!SavePictureFile(QFile::encodeName(path).toStdString(), &reason))
        ZelMessageBox(this, reason.c_str(), "Quarnel", MB_OK | MB_ICONEXCLAMATION);
}

void CQuarnelView::OnGenerateRandomSample()
{
    if (busy_) return;
    const std::string folder = quarnel_settings::SampleFolder();
    // Creates missing parent folders as well and does no harm when the folder exists; opening a
    // file for writing would not create them.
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
    std::string warning;
    const ZelTinOptions options = quarnel_settings::EngineOptions(&warning);
    const std::string folder = quarnel_settings::SampleFolder() + "/DeruRira";
    QDir().mkpath(QString::fromStdString(folder));
    // Between passes (and inside a pass, at the next star) Escape stops the soak.
    RunConstructionJob([&](ConstructObserver* observer, StatusSink* sink) {
        RunSoak(
            folder, quarnel_settings::SoakPasses(), options, observer, sink, [this] { return !cancel_requested_; },
            [this](const SoakPass&) { canvas_changed_ = true; });
    });
}

void CQuarnelView::OnPolygonTriangulation()
{
    if (busy_) return;
    // Runs on the window's thread without a worker; the list is local and is dropped on return.
    std::vector<Cp_dtri> triangles;
    RunPolygonTest(&triangles);
}
