// zelview: a viewer for tiled images of any size, and its batch pictures.
#include <QApplication>

#include "batch.h"
#include "viewer_window.h"
#include "zelcli/toolkit.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args = zelcli::args_of(argc, argv);
    // Pictures need no display and no application object: the bitmaps are our own.
    if (zelview::is_batch(args)) return zelview::run_batch(args);
    QApplication app(argc, argv);
    zelview::ViewerWindow window;
    window.show();
    if (args.size() == 1)
        window.open_image(QString::fromLocal8Bit(args[0].c_str()));
    else if (args.size() > 1)
        return zelcli::fail("zelview", "one image at a time (zelview --help)", zelcli::kExitUsage);
    return app.exec();
}
