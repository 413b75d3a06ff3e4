// Another program that pastes a file, as a sequencer does: it waits for the clipboard to
// hold a local file URL (text/uri-list), reads that file and prints
//   path <the file's path>
//   head <its first 4 bytes, non-printable ones as \xNN>
// then ends with status 0. Status 1 when no file URL came in time, 2 when the file cannot
// be read. It shows no window, so the keyboard stays with the window under test.
//   pastetarget [SECONDS]      how long to wait, 10 unless given

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr int kDefaultWaitSeconds = 10;
constexpr int kPollMs = 100;
constexpr int kHeadBytes = 4;

// The first local file among the clipboard's URLs, or an empty string.
QString fileOnClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

QByteArray printable(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += c;
        else
            out += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return out;
}

// Prints what the file holds; the exit status.
int paste(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "pastetarget: cannot read %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return 2;
    }
    std::printf("path %s\nhead %s\n", path.toLocal8Bit().constData(),
                printable(file.read(kHeadBytes)).constData());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : kDefaultWaitSeconds;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    // Polled rather than told: the owner may have set the clipboard before this started.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const QString path = fileOnClipboard();
        if (!path.isEmpty()) {
            poll.stop();
            app.exit(paste(path));
        } else if (waited.elapsed() >= seconds * 1000) {
            poll.stop();
            std::fprintf(stderr, "pastetarget: no file URL on the clipboard after %d s\n", seconds);
            app.exit(1);
        }
    });
    poll.start(kPollMs);
    return app.exec();
}
