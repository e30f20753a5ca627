#pragma once
// The workbench's only view: the construction monitor (an off-screen picture) or the OpenGL
// scene of a node file and its triangle file, turned with the arrow and F1/F2 keys and the
// mouse.
#include <QOpenGLWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "monitor.h"
#include "scene.h"

class CProgStatusBar;
class ConstructObserver;
class StatusSink;

class CQuarnelView : public QOpenGLWidget {
    Q_OBJECT
public:
    CQuarnelView(CProgStatusBar* status, QWidget* parent = nullptr);
    ~CQuarnelView() override;

    // The node file the commands ask for; an empty string when the user cancels.
    // Replaceable so that a caller can skip the dialog (the soak test passes its own paths).
    std::function<QString()> ask_node_file;
    // The file Save Picture writes; an empty string when the user cancels.
    std::function<QString()> ask_picture_file;

    bool monitor() const { return monitor_; }
    bool bitmap_mode() const { return bitmap_mode_; }
    bool busy() const { return busy_; }
    const QuarnelScene& scene() const { return scene_; }
    const MonitorCanvas& canvas() const { return canvas_; }
    int PixelWidth() const;
    int PixelHeight() const;

    // Commands (the frame's menu calls them).
    void OnConstruct(bool convex_hull);
    void OnToggleMonitor();
    void OnDraw(int style);
    void OnFitToView();
    void OnSavePicture();
    void OnGenerateRandomSample();
    void OnGenerateOskelSample();
    void OnSoakTest();
    void OnPolygonTriangulation();
    // Escape while a construction runs: it stops at the next star.
    void RequestCancel() { cancel_requested_ = true; }

    // Constructs from a given node file (no dialog); returns a one-line summary.
    std::string ConstructFile(const std::string& node_path, bool convex_hull);
    // Draws a given node file in a style (no dialog).
    void DrawFile(const std::string& node_path, int style);
    // A node file named on the command line or dropped on the window: drawn as 3-D facets,
    // constructed first when its triangle file is missing. False (and a message) when it cannot be read.
    bool OpenNodeFile(const std::string& node_path);
    // Writes what the view shows at its size: the monitor picture, or the scene rendered as the
    // batch mode's draw command renders it. False with the reason.
    bool SavePictureFile(const std::string& path, std::string* reason);

signals:
    // The node file now shown (drawn or constructed).
    void nodeFileShown(const QString& path);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Drag { None, Turn, Pan };
    void ShowStatusTexts();
    void PaintMonitor(int w, int h);
    // Runs a construction job on a worker thread while this thread goes on painting the
    // window, showing the status, progress and monitor and answering Escape; returns when the
    // job is done.
    void RunConstructionJob(const std::function<void(ConstructObserver*, StatusSink*)>& job);
    void ShowDrawing();

    CProgStatusBar* status_;
    MonitorCanvas canvas_;
    std::mutex canvas_mutex_;  // the worker draws into the canvas while the window shows it
    std::atomic<bool> canvas_changed_{false};
    QuarnelScene scene_;
    std::atomic<bool> monitor_{false};
    bool bitmap_mode_ = true;
    bool busy_ = false;
    std::atomic<bool> cancel_requested_{false};
    Drag drag_ = Drag::None;
    QPointF last_mouse_;
};

// The node-file dialog of the Construct and Draw commands.
QString AskNodeFile(QWidget* parent);
