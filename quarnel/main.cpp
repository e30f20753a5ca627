#include <QApplication>
#include <QMainWindow>

// Placeholder window until the workbench lands.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("Quarnel");
    w.show();
    return app.exec();
}
