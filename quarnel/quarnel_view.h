#pragma once
// The workbench's only view: the construction monitor (an off-screen picture) or the OpenGL
// scene of a node file and its triangle file, turned with the arrow and F1/F2 keys.
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <functional>
#include <string>

#include "monitor.h"
#include "scene.h"

class CProgStatusBar;

class CQuarnelView : public QOpenGLWidget {
    Q_OBJECT
public:
    CQuarnelView(CProgStatusBar* status, QWidget* parent = nullptr);
    ~CQuarnelView() override;

    // The node file the commands ask for; an empty string when the user cancels.
    // Replaceable so that a caller can skip the dialog (the soak test passes its own paths).
    std::function<QString()> ask_node_file;

    bool monitor() const { return monitor_; }
    bool bitmap_mode() const { return bitmap_mode_; }
    bool busy() const { return busy_; }
    const QuarnelScene& scene() const { return scene_; }
    const MonitorCanvas& canvas() const { return canvas_; }

    // Commands (the frame's menu calls them).
    void OnConstruct(bool convex_hull);
    void OnToggleMonitor();
    void OnDraw(int style);
    void OnGenerateRandomSample();
    void OnGenerateOskelSample();
    void OnSoakTest();
    void OnPolygonTriangulation();

    // Constructs from a given node file (no dialog); returns a one-line summary.
    std::string ConstructFile(const std::string& node_path, bool convex_hull);
    // Draws a given node file in a style (no dialog).
    void DrawFile(const std::string& node_path, int style);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ShowStatusTexts();
    void PresentMonitor(bool force);
    int PixelWidth() const;
    int PixelHeight() const;

    CProgStatusBar* status_;
    MonitorCanvas canvas_;
    QuarnelScene scene_;
    bool monitor_ = false;
    bool bitmap_mode_ = true;
    bool busy_ = false;
    bool stop_requested_ = false;
    QElapsedTimer last_present_;
    qint64 present_cost_ = 0;  // milliseconds the last picture took
};

// The node-file dialog of the Construct and Draw commands.
QString AskNodeFile(QWidget* parent);
