/*
 * Shows a ViewImage through a mosaic that a loading thread fills while the display thread paints.
 * Moves change the mosaic's origin and request a repaint; paintEvent draws the mosaic into bitmap_
 * through dc_ and copies that to the widget. The loader reports back by a queued blocks_loaded
 * signal, which triggers another repaint. The image belongs to the caller and must outlive its use
 * here, up to close_image or the destructor.
 */
#include "image_view.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace zelview {

ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is down, and cursor_at would fall
    // silent between drags.
    setMouseTracking(true);
    setMinimumSize(64, 64);
    // paintEvent covers the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    dc_.CreateCompatibleDC(nullptr);
    connect(this, &ImageView::blocks_loaded, this, [this] { update(); });
}

ImageView::~ImageView()
{
    // The loader's callback uses this object, so the thread is stopped before anything is torn
    // down.
    mosaic_.stop_loader();
    dc_.SelectObject(static_cast<CBitmap*>(nullptr));
}

// On failure image_ becomes null, so the widget paints plain grey. The sizes are raised to at
// least 1 because a widget can have no width or height yet.
std::string ImageView::show_image(ViewImage* image, int code, int kind)
{
    image_ = image;
    kind_ = kind;
    const std::string why = mosaic_.setup(image, code, kind, std::max(1, width()), std::max(1, height()), 0);
    if (!why.empty()) {
        image_ = nullptr;
        update();
        return why;
    }
    // The callback runs on the loading thread, where widgets must not be touched; the queued call
    // moves the signal to the display thread.
    mosaic_.start_loader([this] { QMetaObject::invokeMethod(this, "blocks_loaded", Qt::QueuedConnection); });
    emit moved();
    update();
    return "";
}

void ImageView::close_image()
{
    mosaic_.stop_loader();
    image_ = nullptr;
    update();
}

void ImageView::rebuild()
{
    if (!image_) return;
    // The origin is read before setup builds the mosaic for the new size and is put back
    // afterwards, so a resize keeps the upper-left pixel in place.
    const int u = mosaic_.origin_u(), v = mosaic_.origin_v();
    if (mosaic_.setup(image_, mosaic_.code(), kind_, std::max(1, width()), std::max(1, height()), 0).empty()) {
        mosaic_.go_to(u, v);
        mosaic_.start_loader([this] { QMetaObject::invokeMethod(this, "blocks_loaded", Qt::QueuedConnection); });
    }
}

void ImageView::go_to(int u, int v)
{
    mosaic_.go_to(u, v);
    emit moved();
    update();
}

void ImageView::pan(int dx, int dy)
{
    mosaic_.pan(dx, dy);
    emit moved();
    update();
}

// The half addresses the pixel's centre: with origin 100, widget column 20 gives 120.5.
QPointF ImageView::zoomed_at(const QPoint& p) const
{
    return QPointF(mosaic_.origin_u() + p.x() + 0.5, mosaic_.origin_v() + p.y() + 0.5);
}

void ImageView::refresh_bitmap()
{
    if (bitmap_.Width() != width() || bitmap_.Height() != height() ||
        bitmap_.BitsPerPixel() != ZelGetScreenBitsPerPixel()) {
        // GDI does not delete a bitmap that is still selected, so it is taken out of the context
        // before DeleteObject.
        dc_.SelectObject(static_cast<CBitmap*>(nullptr));
        bitmap_.DeleteObject();
        bitmap_.CreateCompatibleBitmap(&dc_, std::max(1, width()), std::max(1, height()));
        dc_.SelectObject(&bitmap_);
    }
    if (image_)
        mosaic_.paint(&dc_);
    else
        dc_.FillSolidRect(0, 0, bitmap_.Width(), bitmap_.Height(), RGB(64, 64, 64));
}

QImage ImageView::picture()
{
    refresh_bitmap();
    return ZelBitmapToImage(&bitmap_);
}

void ImageView::paintEvent(QPaintEvent*)
{
    refresh_bitmap();
    QPainter painter(this);
    painter.drawImage(0, 0, ZelBitmapToImage(&bitmap_));
}

void ImageView::resizeEvent(QResizeEvent*) { rebuild(); }

void ImageView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    last_ = e->position().toPoint();
}

void ImageView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (dragging_) {
        // Old minus new position makes the picture follow the pointer: dragging from x = 100 to 90
        // moves the window 10 to the right.
        pan(last_.x() - p.x(), last_.y() - p.y());
        last_ = p;
    }
    emit cursor_at(zoomed_at(p));
}

void ImageView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) dragging_ = false;
}

void ImageView::wheelEvent(QWheelEvent* e)
{
    // One wheel notch is 120, so 60 gives 0 and no zoom, while 240 still asks for one step since
    // only the sign is passed on.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0) emit zoom_step(steps > 0 ? 1 : -1, e->position().toPoint());
    e->accept();
}

void ImageView::keyPressEvent(QKeyEvent* e)
{
    const int step = e->modifiers() & Qt::ShiftModifier ? 320 : 40;
    switch (e->key()) {
        case Qt::Key_Left:
            pan(-step, 0);
            break;
        case Qt::Key_Right:
            pan(step, 0);
            break;
        case Qt::Key_Up:
            pan(0, -step);
            break;
        case Qt::Key_Down:
            pan(0, step);
            break;
        case Qt::Key_PageUp:
            pan(0, -height());
            break;
        case Qt::Key_PageDown:
            pan(0, height());
            break;
        // Unused keys go to the base class, so that parent widgets can still act on them.
        default:
            QWidget::keyPressEvent(e);
            return;
    }
}

}  // namespace zelview
