// The yardstick for the window program's start-up: a bare Qt 5 Widgets window of the same
// size, started the same way.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(640, 480);
    window.show();
    return app.exec();
}
