// A window of our own to drag a file from, as a file manager does: a press on it starts a
// copy drag of the file named on the command line; it prints "accepted <action>" when a
// target takes the drag (a drop from then on lands), "dropped <action>" after the drop, and
// ends a little after it.
//   dragsource FILE X Y

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget
{
public:
    explicit DragSource(const QString &file) : m_file(file) { setWindowTitle(QStringLiteral("Drag Source")); }

protected:
    void mousePressEvent(QMouseEvent *) override { m_pressed = true; }
    void mouseMoveEvent(QMouseEvent *) override
    {
        if (!m_pressed || m_dragged)
            return;
        m_dragged = true;
        auto *data = new QMimeData();
        data->setUrls({QUrl::fromLocalFile(m_file)});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, this, [](Qt::DropAction action) {
            if (action == Qt::IgnoreAction)
                return;
            std::printf("accepted %d\n", int(action));
            std::fflush(stdout);
        });
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("dropped %d\n", int(action));
        std::fflush(stdout);
        // The target asks for the data after the drop: stay a while to hand it over.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
    }

private:
    QString m_file;
    bool m_pressed = false;
    bool m_dragged = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    DragSource source(QString::fromLocal8Bit(argv[1]));
    source.setGeometry(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt(), 200,
                       200);
    source.show();
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
