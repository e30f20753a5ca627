#include "app_start.h"

#include <QApplication>
#include <clocale>

#include "main_frame.h"

int RunWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quarnel");
    // Qt takes the locale from the environment; our texts never use decimal commas.
    std::setlocale(LC_NUMERIC, "C");
    CMainFrame frame;
    frame.show();
    return app.exec();
}
