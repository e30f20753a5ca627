#include "app_start.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "main_frame.h"
#include "quarnel_view.h"
#include "ui_font.h"

namespace {

// The view draws with OpenGL, and Qt fails inside its first paint when the platform has
// none (its offscreen platform, a display without GLX): find out before a window exists.
bool PlatformHasOpenGL()
{
    QOpenGLContext probe;
    if (!probe.create()) return false;
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid() || !probe.makeCurrent(&surface)) return false;
    probe.doneCurrent();
    return true;
}

}  // namespace

bool NamesNodeFile(int argc, char** argv)
{
    if (argc != 2) return false;
    const size_t n = std::strlen(argv[1]);
    return n > 4 && argv[1][0] != '-' && strcasecmp(argv[1] + n - 4, ".nod") == 0;
}

int RunWindow(int argc, char** argv, const std::string& node_file)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quarnel");
    // Qt takes the locale from the environment; our texts never use decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    if (!PlatformHasOpenGL()) {
        std::fprintf(stderr,
                     "quarnel: the display platform '%s' offers no OpenGL, which the window needs "
                     "(use an X11 or Wayland display, or the batch commands: quarnel --help)\n",
                     QApplication::platformName().toLocal8Bit().constData());
        return 1;
    }
    UseFontWithJapaneseGlyphs();
    CMainFrame frame;
    frame.show();
    if (!node_file.empty())
        QTimer::singleShot(0, &frame, [&frame, node_file] { frame.view()->OpenNodeFile(node_file); });
    return app.exec();
}
