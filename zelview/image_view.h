#pragma once
// The view widget: one mosaic with its loading thread. The display thread only blits the mosaic
// and moves the window; the loading thread reads the blocks.

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "view_image.h"
#include "view_mosaic.h"

namespace zelview {

class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // Shows the image (which stays the caller's) at a zoom code; "" or the reason.
    std::string show_image(ViewImage* image, int code, int kind);
    void close_image();
    void go_to(int u, int v);
    void pan(int dx, int dy);
    // The zoomed-picture pixel under a widget position.
    QPointF zoomed_at(const QPoint& widget_pos) const;
    int code() const { return mosaic_.code(); }
    int loading_pass() const { return mosaic_.loading_pass(); }
    bool loaded() const { return image_ && mosaic_.complete(); }
    bool has_image() const { return image_ != nullptr; }
    ViewMosaic& mosaic() { return mosaic_; }
    // The window as the user sees it (the last refresh).
    QImage picture();

signals:
    void moved();  // the window moved or the image changed
    void cursor_at(QPointF zoomed_pixel);
    void blocks_loaded();                         // a block or pass finished (queued from the loading thread)
    void zoom_step(int direction, QPoint about);  // the wheel: 1 in, -1 out, about a view position

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void rebuild();
    void refresh_bitmap();

    ViewImage* image_ = nullptr;
    ViewMosaic mosaic_;
    int kind_ = 11;
    CBitmap bitmap_;
    CDC dc_;
    bool dragging_ = false;
    QPoint last_;
};

}  // namespace zelview
