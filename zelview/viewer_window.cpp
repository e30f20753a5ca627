/*
 * Ties one image to a zoomable view, a small whole-image picture and a status line, and makes the
 * image's pyramid in the background. Opening closes the old view, waits for a running build, opens
 * the file, shows it at code 0, fills the overview and starts the build. The worker thread reports
 * through three atomics that a timer reads on the GUI thread, so widgets are touched there alone.
 * Positions pass between codes by way of map coordinates. The view is given a pointer to image_,
 * so it is closed before image_ is reopened, given its pyramid or destroyed.
 */
#include "viewer_window.h"

#include <QActionGroup>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QWheelEvent>

#include "zelcommon/language.h"
#include "zelwincommon/printer_dc.h"
#include "zelwincommon/raster_plot.h"

namespace zelview {

QString tr_ej(const char* japanese, const char* english)
{
    return QString::fromUtf8(iJapaneseWindows() ? japanese : english);
}

// Fixed at the size of the index bitmap that open_image makes, so the picture is drawn unscaled
// and a mouse position is an index pixel.
Overview::Overview(QWidget* parent) : QWidget(parent) { setFixedSize(320, 320); }

void Overview::set_picture(const QImage& picture, double scale)
{
    picture_ = picture;
    // set_view divides by the scale, so zero or a negative one becomes 1.
    scale_ = scale > 0 ? scale : 1;
    update();
}

void Overview::set_view(const QRectF& image_rect)
{
    // Image pixels become index pixels: at scale 5 a view 400 pixels wide is drawn 80 wide. The
    // scale must be set first, as a later set_picture does not convert view_ again.
    view_ = QRectF(image_rect.x() / scale_, image_rect.y() / scale_, image_rect.width() / scale_,
                   image_rect.height() / scale_);
    update();
}

void Overview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(64, 64, 64));
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
    if (!view_.isEmpty()) {
        p.setPen(QPen(Qt::red, 1));
        p.drawRect(view_);
    }
}

void Overview::mousePressEvent(QMouseEvent* e)
{
    if (picture_.isNull()) return;
    emit go_to_image_pixel(QPointF(e->position().x() * scale_, e->position().y() * scale_));
}

ViewerWindow::ViewerWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle("zelview");
    setAcceptDrops(true);
    view_ = new ImageView(this);
    setCentralWidget(view_);
    overview_ = new Overview;
    auto* dock = new QDockWidget(tr_ej("全体", "Overview"), this);
    dock->setObjectName("overview");
    dock->setWidget(overview_);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    status_ = new QLabel;
    statusBar()->addWidget(status_, 1);
    bar_ = new QProgressBar;
    bar_->setMaximumWidth(200);
    bar_->hide();
    statusBar()->addPermanentWidget(bar_);
    build_timer_.setInterval(100);
    connect(&build_timer_, &QTimer::timeout, this, [this] {
        // A range of 0 to 0 would turn the bar into a busy indicator, so the upper end is at least
        // 1 until the worker has reported one.
        bar_->setRange(0, std::max(1, build_upper_.load()));
        bar_->setValue(build_pos_.load());
        // -1 means the worker still runs; a result of 0 or more ends the build here, on the GUI
        // thread.
        if (build_result_.load() >= 0) pyramid_done(build_result_.load());
    });
    build_menus();
    connect(view_, &ImageView::moved, this, [this] {
        update_overview_rect();
        update_status();
    });
    connect(view_, &ImageView::blocks_loaded, this, &ViewerWindow::update_status);
    connect(view_, &ImageView::zoom_step, this, &ViewerWindow::step_zoom);
    connect(view_, &ImageView::cursor_at, this, [this](QPointF p) {
        cursor_ = p;
        update_status();
    });
    connect(overview_, &Overview::go_to_image_pixel, this, [this](QPointF p) {
        if (!view_->has_image()) return;
        double u = 0, v = 0;
        // The overview gives pixels of code 0, which go through the map to the view's own code;
        // half the window is then taken off to centre the point.
        image_.map_to_zoomed(view_->code(), image_.zoomed_to_map(0, p.x(), p.y()), &u, &v);
        view_->go_to(static_cast<int>(u) - view_->width() / 2, static_cast<int>(v) - view_->height() / 2);
    });
    resize(1100, 760);
    update_status();
}

ViewerWindow::~ViewerWindow()
{
    // The pyramid is made whole or not at all: closing waits for it.
    if (builder_.joinable()) builder_.join();
    // The view is a child widget, destroyed by the base class after the member image_ is gone, so
    // it must let go of the image now.
    view_->close_image();
}

namespace {

// Called on the worker thread, it just stores numbers for the timer to read. The lower end of the
// range is dropped because the bar starts at 0.
class AtomicProgress final : public ZelProgress {
public:
    AtomicProgress(std::atomic<int>* pos, std::atomic<int>* upper) : pos_(pos), upper_(upper) {}
    void SetRange(int, int upper) override { upper_->store(upper); }
    void SetPos(int pos) override { pos_->store(pos); }

private:
    std::atomic<int>* pos_;
    std::atomic<int>* upper_;
};

}  // namespace

void ViewerWindow::start_pyramid()
{
    if (builder_.joinable() || image_.has_pyramid()) return;
    build_pos_ = 0;
    build_upper_ = 0;
    // Reset before the thread starts, or a quick result could be overwritten and the timer would
    // wait for ever.
    build_result_ = -1;
    bar_->show();
    build_timer_.start();
    const std::string path = image_.path();
    builder_ = std::thread([this, path] {
        AtomicProgress progress(&build_pos_, &build_upper_);
        build_result_.store(ppt_create_compressed(path.c_str(), &progress));
    });
}

void ViewerWindow::pyramid_done(int result)
{
    build_timer_.stop();
    // The worker has stored its result, so this wait is short; without the join the builder would
    // still count as running and no later build could start.
    if (builder_.joinable()) builder_.join();
    bar_->hide();
    build_result_ = -1;
    if (result != 1 || !view_->has_image()) {
        // Levels that cannot be written: the reduced codes stay read from the image itself.
        statusBar()->showMessage(tr_ej("ピラミッドを作れません", "The pyramid cannot be made"), 4000);
        return;
    }
    // Read while the view is still open; the reopened view is put back at the same origin and
    // code.
    const int u = view_->mosaic().origin_u(), v = view_->mosaic().origin_v(), code = view_->code();
    view_->close_image();  // no view reads from the image while the pyramid is opened
    image_.attach_pyramid();
    view_->show_image(&image_, code, kind_);
    view_->go_to(u, v);
}

void ViewerWindow::build_menus()
{
    QMenu* file = menuBar()->addMenu(tr_ej("ファイル(&F)", "&File"));
    file->addAction(tr_ej("開く(&O)...", "&Open..."), QKeySequence::Open, this, &ViewerWindow::on_open);
    file->addAction(tr_ej("表示を書き出す(&E)...", "&Export View..."), this, &ViewerWindow::on_export);
    file->addAction(tr_ej("印刷(&P)...", "&Print..."), QKeySequence::Print, this, &ViewerWindow::on_print);
    file->addSeparator();
    file->addAction(tr_ej("終了(&X)", "E&xit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu* viewm = menuBar()->addMenu(tr_ej("表示(&V)", "&View"));
    viewm->addAction(tr_ej("拡大(&I)", "Zoom &In"), QKeySequence(Qt::Key_Plus), this,
                     [this] { step_zoom(1, view_->rect().center()); });
    viewm->addAction(tr_ej("縮小(&O)", "Zoom &Out"), QKeySequence(Qt::Key_Minus), this,
                     [this] { step_zoom(-1, view_->rect().center()); });
    viewm->addAction(tr_ej("座標へ移動(&G)...", "&Go to Coordinate..."), QKeySequence(Qt::CTRL | Qt::Key_G), this,
                     &ViewerWindow::on_go_to);
    QMenu* kinds = viewm->addMenu(tr_ej("補間(&N)", "I&nterpolation"));
    // An action group is exclusive unless told otherwise, so choosing one kind unchecks the rest.
    auto* group = new QActionGroup(this);
    const struct {
        const char* ja;
        const char* en;
        int kind;
    } items[] = {{"複製", "Replicate", 11}, {"共一次", "Bilinear", 20}, {"距離逆二乗", "Inverse Square Distance", 21}};
    for (const auto& item : items) {
        QAction* a = kinds->addAction(tr_ej(item.ja, item.en));
        a->setCheckable(true);
        a->setChecked(item.kind == kind_);
        group->addAction(a);
        // Copied out because the lambda outlives the local array that item refers to.
        const int kind = item.kind;
        connect(a, &QAction::triggered, this, [this, kind] { set_kind(kind); });
    }
}

std::string ViewerWindow::open_image(const QString& path, bool interactive)
{
    view_->close_image();
    // A build for the previous file is waited for, which blocks the window meanwhile. Its result
    // is dropped, and the join lets start_pyramid run for the new file.
    if (builder_.joinable()) {
        build_timer_.stop();
        builder_.join();
        bar_->hide();
        build_result_ = -1;
    }
    std::string why = image_.open(path.toStdString());
    if (why.empty()) why = view_->show_image(&image_, 0, kind_);
    if (!why.empty()) {
        if (interactive) QMessageBox::warning(this, "zelview", QString::fromStdString(why));
        update_status();
        return why;
    }
    setWindowTitle("zelview - " + path);
    CBitmap index;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    index.CreateBitmap(320, 320, 1, 32, nullptr);
    // If the index picture fails, the image stays open with an empty overview that ignores clicks.
    if (pw_plot_index_bitmap(path.toStdString().c_str(), &dc, &index) == 1)
        overview_->set_picture(ZelBitmapToImage(&index), image_.access().index_scale);
    else
        overview_->set_picture(QImage(), 1);
    update_overview_rect();
    update_status();
    start_pyramid();
    return "";
}

void ViewerWindow::update_overview_rect()
{
    if (!view_->has_image()) return;
    const ViewMosaic& m = view_->mosaic();
    const double pitch = ppt_zoom_pixel_pitch(view_->code());  // image pixels per view pixel
    overview_->set_view(
        QRectF(m.origin_u() * pitch, m.origin_v() * pitch, view_->width() * pitch, view_->height() * pitch));
}

QString ViewerWindow::status_text() const { return status_->text(); }

void ViewerWindow::update_status()
{
    if (!view_->has_image()) {
        status_->setText(tr_ej("画像なし", "No image"));
        return;
    }
    QString text;
    // The cursor starts at (-1, -1), so no coordinates are shown until it has been over the view;
    // a point left of the picture hides them as well.
    if (cursor_.x() >= 0) {
        const Cp_dbl2 map = image_.zoomed_to_map(view_->code(), cursor_.x(), cursor_.y());
        text += QString("X %1  Y %2   ").arg(map.x, 0, 'f', 3).arg(map.y, 0, 'f', 3);
        // floor below keeps a point just above the picture in row -1, where a bare cast would give
        // row 0.
        const double pitch = ppt_zoom_pixel_pitch(view_->code());
        text += tr_ej("画素", "pixel") + QString(" %1, %2   ")
                                             .arg(static_cast<int>(std::floor(cursor_.x() * pitch)))
                                             .arg(static_cast<int>(std::floor(cursor_.y() * pitch)));
    }
    text += tr_ej("ズーム", "zoom") + QString(" %1   ").arg(view_->code());
    const int pass = view_->loading_pass();
    if (pass)
        text += tr_ej("読み込み中", "loading") + QString(" (%1)").arg(pass);
    else
        text += view_->loaded() ? tr_ej("読み込み済み", "loaded") : tr_ej("待機中", "waiting");
    status_->setText(text);
}

void ViewerWindow::on_open()
{
    const QString path = QFileDialog::getOpenFileName(this, tr_ej("画像を開く", "Open Image"), QString(),
                                                      tr_ej("タイル画像 (*.pp2)", "Tiled images (*.pp2)"));
    if (!path.isEmpty()) open_image(path);
}

std::string ViewerWindow::export_view(const QString& path)
{
    if (!view_->has_image()) return "no image";
    if (!view_->picture().save(path)) return "cannot write " + path.toStdString();
    return "";
}

void ViewerWindow::on_export()
{
    const QString path = QFileDialog::getSaveFileName(this, tr_ej("表示を書き出す", "Export View"), "view.png",
                                                      "PNG (*.png);;JPEG (*.jpg);;BMP (*.bmp)");
    if (path.isEmpty()) return;
    const std::string why = export_view(path);
    if (!why.empty()) QMessageBox::warning(this, "zelview", QString::fromStdString(why));
}

void ViewerWindow::on_print()
{
    if (!view_->has_image()) return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QImage shown = view_->picture();
    CBitmap bitmap;
    bitmap.CreateBitmap(shown.width(), shown.height(), 1, 32, nullptr);
    CDC source;
    source.CreateCompatibleDC(nullptr);
    QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            // A COLORREF has red in its low byte and a QRgb has blue there, so the channels are
            // handed over one by one.
            bitmap.SetPixelColor(x, y, RGB(qRed(c), qGreen(c), qBlue(c)));
        }
    CPrinterDC page(&printer);
    if (sPrintGamenBitmap_PW(&page, &source, &bitmap, 10) != 1)
        QMessageBox::warning(this, "zelview", tr_ej("印刷できません", "Cannot print"));
}

void ViewerWindow::go_to_map(double x, double y)
{
    if (!view_->has_image()) return;
    double u = 0, v = 0;
    image_.map_to_zoomed(view_->code(), Cp_dbl2(x, y), &u, &v);
    // The zoomed point can be negative, and floor rounds it down where a cast would round toward
    // zero. In a window 400 wide, zoomed pixel 100 gives an origin of 100 - 200 = -100.
    view_->go_to(static_cast<int>(std::floor(u)) - view_->width() / 2,
                 static_cast<int>(std::floor(v)) - view_->height() / 2);
}

void ViewerWindow::on_go_to()
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, tr_ej("座標へ移動", "Go to Coordinate"), "X Y", QLineEdit::Normal, QString(), &ok);
    if (!ok) return;
    // simplified trims and joins runs of blanks, so extra spaces do not add parts. With any count
    // but two both flags stay false and the message appears.
    const QStringList parts = text.simplified().split(' ');
    bool okx = false, oky = false;
    const double x = parts.size() == 2 ? parts[0].toDouble(&okx) : 0,
                 y = parts.size() == 2 ? parts[1].toDouble(&oky) : 0;
    if (!okx || !oky) {
        QMessageBox::warning(this, "zelview", tr_ej("座標は X Y の二つの数です", "A coordinate is two numbers, X Y"));
        return;
    }
    go_to_map(x, y);
}

void ViewerWindow::set_kind(int kind)
{
    kind_ = kind;
    if (view_->has_image()) {
        const int u = view_->mosaic().origin_u(), v = view_->mosaic().origin_v();
        view_->show_image(&image_, view_->code(), kind_);
        view_->go_to(u, v);
    }
}

void ViewerWindow::step_zoom(int direction, const QPoint& about)
{
    if (!view_->has_image()) return;
    const int next = image_.next_code(view_->code(), direction);
    if (next == view_->code() || !image_.supports(next)) {
        statusBar()->showMessage(tr_ej("この倍率はありません", "No such zoom for this image"), 2000);
        return;
    }
    // The image point under the cursor stays under it.
    const QPointF at = view_->zoomed_at(about);
    const Cp_dbl2 map = image_.zoomed_to_map(view_->code(), at.x(), at.y());
    view_->show_image(&image_, next, kind_);
    double u = 0, v = 0;
    image_.map_to_zoomed(next, map, &u, &v);
    // Subtracting the cursor's place in the window puts the point back under it: (230, 150) at
    // code 0 is about (460, 300) at code 11, so with the cursor at (100, 80) the origin becomes
    // about (360, 220).
    view_->go_to(static_cast<int>(std::floor(u)) - about.x(), static_cast<int>(std::floor(v)) - about.y());
}

void ViewerWindow::keyPressEvent(QKeyEvent* e)
{
    // Plus shares its key with = on many keyboards, so zooming in works without Shift too.
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal)
        step_zoom(1, view_->rect().center());
    else if (e->key() == Qt::Key_Minus)
        step_zoom(-1, view_->rect().center());
    else
        QMainWindow::keyPressEvent(e);
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    // A drop of several files opens the first; a link that is not a local file is ignored.
    if (!urls.isEmpty() && urls.first().isLocalFile()) open_image(urls.first().toLocalFile());
}

}  // namespace zelview
