// The yardstick for the window program's start-up: a bare Qt 5 Widgets window of the same
// size, started the same way.
//   --text    adds one line in the window program's font
//   --raster  asks for a raster-only window, as the window program does

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    const QStringList arguments = [argc, argv] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (arguments.contains(QStringLiteral("--raster")))
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setFixedSize(640, 480);
    if (arguments.contains(QStringLiteral("--text"))) {
        auto *label = new QLabel(QStringLiteral("Quorvane: Recall, Song Import, Setup, Load, Save"), &window);
        QFont font(QStringLiteral("M PLUS 1"));
        font.setPixelSize(12);
        label->setFont(font);
        label->setGeometry(20, 20, 600, 20);
    }
    window.show();
    return app.exec();
}
