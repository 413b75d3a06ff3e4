// A window of our own that takes drops, as a sequencer does: it prints "over" once its first
// acceptance has gone back to the source (a drop from then on lands), every URL it is given,
// one a line, then "drop <count>", and ends after the first drop (or after 60 seconds).
//   droptarget X Y      the window's position on the screen

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class DropTarget : public QWidget
{
public:
    DropTarget()
    {
        setWindowTitle(QStringLiteral("Drop Target"));
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!event->mimeData()->hasUrls())
            return;
        event->acceptProposedAction();
        // Said after the event: the answer to the source goes out as it returns.
        if (!m_saidOver) {
            m_saidOver = true;
            QTimer::singleShot(0, this, [] {
                std::printf("over\n");
                std::fflush(stdout);
            });
        }
    }
    void dropEvent(QDropEvent *event) override
    {
        const QList<QUrl> urls = event->mimeData()->urls();
        for (const QUrl &url : urls)
            std::printf("%s\n", url.toEncoded().constData());
        std::printf("drop %d action %d\n", int(urls.size()), int(event->proposedAction()));
        std::fflush(stdout);
        event->acceptProposedAction();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_saidOver = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    DropTarget target;
    target.setGeometry(argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 700,
                       argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100, 300, 300);
    target.show();
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
