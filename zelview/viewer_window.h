#pragma once
// The viewer's main window: the view, an overview of the whole image, menus in the user's
// language, a status line with the map position and image pixel under the cursor.

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <thread>

#include "image_view.h"
#include "view_image.h"

namespace zelview {

// The index picture with the view's rectangle; a click moves the view there.
class Overview : public QWidget {
    Q_OBJECT
public:
    explicit Overview(QWidget* parent = nullptr);
    void set_picture(const QImage& picture, double image_pixels_per_index_pixel);
    void set_view(const QRectF& image_rect);

signals:
    void go_to_image_pixel(QPointF image_pixel);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QImage picture_;
    double scale_ = 1;
    QRectF view_;
};

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(QWidget* parent = nullptr);
    ~ViewerWindow() override;

    // "" or the reason (also shown to the user when interactive is set).
    std::string open_image(const QString& path, bool interactive = true);
    ImageView* view() { return view_; }
    Overview* overview() { return overview_; }
    QString status_text() const;
    // Exports the window as a picture file: "" or the reason.
    std::string export_view(const QString& path);
    void step_zoom(int direction, const QPoint& about);
    void go_to_map(double x, double y);
    // True while the pyramid of the image is being made.
    bool building_pyramid() const { return builder_.joinable(); }

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dropEvent(QDropEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void build_menus();
    void update_status();
    void update_overview_rect();
    void on_open();
    void on_export();
    void on_print();
    void on_go_to();
    void set_kind(int kind);
    void start_pyramid();
    void pyramid_done(int result);

    ViewImage image_;
    ImageView* view_ = nullptr;
    Overview* overview_ = nullptr;
    QLabel* status_ = nullptr;
    QPointF cursor_{-1, -1};
    int kind_ = 11;
    // The pyramid made on a worker thread; its progress polled by the timer.
    std::thread builder_;
    std::atomic<int> build_pos_{0}, build_upper_{0}, build_result_{-1};
    QProgressBar* bar_ = nullptr;
    QTimer build_timer_;
};

// Menu and message texts in the user's language.
QString tr_ej(const char* japanese, const char* english);

}  // namespace zelview
