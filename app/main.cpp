#include "app/CApplication.h"
#include "app/ImageResources.h"
#include "app/MainWindow.h"
#include "app/ModelEditor.h"
#include "app/ProgramOptions.h"
#include "app/ScreenScale.h"
#include "app/WindowHandOverTarget.h"
#include "desktop/InstanceLock.h"
#include "desktop/QuitSignals.h"
#include "desktop/Translations.h"
#include "desktop/fonts/FontDatabaseLoader.h"
#include "desktop/handover/HandOverClient.h"
#include "desktop/handover/HandOverHandler.h"
#include "desktop/handover/HandOverServer.h"
#include "drivers/UsbDriverFactory.h"
#include "model/DisplayText.h"
#include "model/LibraryProblemText.h"
#include "model/ModelMemAPI.h"
#include "usb/IUsbBulkDriver.h"
#include "views/Picture.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QScopeGuard>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

// The installed desktop entry's name: desktops match the window to its entry and icon by it.
const QString kDesktopFileName = QStringLiteral(QUORVANE_APP_ID);
const char *const kIconSizes[] = {"32", "48", "64", "128"};

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

// The program keeps no log; only what ends it (no display, say) reaches standard error.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printLine(stderr, message);
}

QStringList decodedArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const char *size : kIconSizes)
        icon.addPixmap(QPixmap::fromImage(
            Picture::image(QStringLiteral(":/images/quorvane_%1.png").arg(QLatin1String(size)))));
    return icon;
}

// lock is null when this instance runs without the single-instance lock, which could not be
// kept in unlockedFolder.
int runInstance(int argc, char *argv[], const ProgramOptions &options, const InstanceLock *lock,
                const QString &unlockedFolder = QString())
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The window draws with the raster engine only: without this a top-level widget asks for
    // a surface OpenGL could draw on, and loading the GL driver takes longer than all the rest
    // of the start.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    // The first text needs every font the system has, and reading them takes longer than
    // building the window: they are read meanwhile.
    FontDatabaseLoader fonts;
    CApplication app(argc, argv);
    fonts.fillQtDatabase();
    const auto fontsRead = qScopeGuard([&fonts] { fonts.wait(); }); // before the application goes
    Translations::install();
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));
    QGuiApplication::setDesktopFileName(kDesktopFileName);

    // Listen before anything slow, so a second start during start-up waits in the queue.
    HandOverServer server;
    if (lock && !(lock->prepareSocketFolder() && server.listen(lock->socketPath())))
        printLine(stderr, QCoreApplication::translate(
                              "quorvane", "quorvane: cannot listen at %1; later starts cannot reach this one")
                              .arg(DisplayText::printable(lock->socketPath())));
    if (!lock)
        printLine(stderr, QCoreApplication::translate(
                              "quorvane", "quorvane: cannot keep a single instance in %1; starting without")
                              .arg(unlockedFolder));
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QCoreApplication::quit);

    ImageResources::registerImages();
    ScreenScale::fitWindow(MainWindow::kSize);

    QString error;
    std::unique_ptr<IUsbBulkDriver> driver = createUsbDriver(options.virtualInstrument, &error);
    if (!driver && !error.isEmpty()) {
        printLine(stderr, QStringLiteral("quorvane: ") + error);
        ImageResources::unregisterImages();
        return 1;
    }
    auto model = std::make_unique<ModelMemAPI>(std::move(driver));
    const auto reportSettingsProblem = [](const QString &problem) {
        printLine(stderr, QStringLiteral("quorvane: ") + problem);
    };
    model->setSettingsProblemHandler(reportSettingsProblem);
    model->completeRegistration();
    if (!model->settingsProblem().isEmpty())
        reportSettingsProblem(model->settingsProblem());
    auto window = std::make_unique<MainWindow>(model.get());
    // Four pictures for the window manager, which the window's first picture does not wait for.
    QObject::connect(window->editor(), &ModelEditor::firstPictureShown,
                     [] { QGuiApplication::setWindowIcon(applicationIcon()); });
    if (!options.path.isEmpty())
        window->openFile(options.path);
    window->show();

    WindowHandOverTarget target(window.get());
    HandOverHandler handler(&target);
    QObject::connect(&server, &HandOverServer::handOverReceived,
                     [&handler](const HandOverMessage &message) { handler.handle(message); });
    server.start();
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);

    const int result = app.exec();

    window.reset();
    model.reset();
    ImageResources::unregisterImages();
    return result != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The locale decides how file names decode; Qt would set it only with the application.
    std::setlocale(LC_ALL, "");
    qInstallMessageHandler(messageHandler);

    ProgramOptions options = ProgramOptions::parse(decodedArguments(argc, argv), QDir::currentPath());
    // What is only printed comes in the user's language, which takes an application object
    // (without a display: nothing here shows a window).
    std::unique_ptr<QCoreApplication> printer;
    if (options.outcome != ProgramOptions::Outcome::Run) {
        printer = std::make_unique<QCoreApplication>(argc, argv);
        Translations::install();
        options = ProgramOptions::parse(decodedArguments(argc, argv), QDir::currentPath());
    }
    switch (options.outcome) {
    case ProgramOptions::Outcome::Help:
        printLine(stdout, ProgramOptions::helpText().trimmed());
        return 0;
    case ProgramOptions::Outcome::Version:
        printLine(stdout, QStringLiteral("quorvane " QUORVANE_VERSION));
        return 0;
    case ProgramOptions::Outcome::UsageError:
        printLine(stderr, QStringLiteral("quorvane: %1\n%2").arg(options.error, ProgramOptions::usageLine()));
        return 2;
    case ProgramOptions::Outcome::Run:
        break;
    }

    InstanceLock lock = InstanceLock::forCurrentUser();
    switch (lock.acquire()) {
    case InstanceLock::State::AlreadyRunning: {
        HandOverMessage message;
        message.path = options.path;
        message.startupId = qgetenv("DESKTOP_STARTUP_ID");
        // Where no instance can listen, waiting for one is of no use.
        const bool reachable = lock.socketCanExist();
        QString failure;
        {
            // No display connection: a second start only talks to the first one.
            QCoreApplication app(argc, argv);
            Translations::install();
            if (message.encode().isEmpty()) {
                // Far beyond any path the system opens: what opening it would say.
                printLine(stderr, QStringLiteral("quorvane: %1 %2")
                                      .arg(LibraryProblemText::loadError(),
                                           LibraryProblemText::cause(LibraryProblem::PathTooLong)));
                return 1;
            }
            if (reachable && HandOverClient::send(lock.socketPath(), message))
                return 0;
            const QString why =
                reachable
                    ? QCoreApplication::translate("quorvane", "the running Quorvane does not answer")
                    : QCoreApplication::translate("quorvane", "the running Quorvane cannot listen at %1")
                          .arg(DisplayText::printable(lock.socketPath()));
            failure = options.path.isEmpty()
                          ? QStringLiteral("quorvane: %1").arg(why)
                          : QCoreApplication::translate("quorvane", "quorvane: %1; %2 was not opened")
                                .arg(why, DisplayText::printable(options.path));
        }
        // The running instance ended meanwhile: this start becomes the running one.
        if (lock.acquire() == InstanceLock::State::Running)
            return runInstance(argc, argv, options, &lock);
        printLine(stderr, failure);
        return 1;
    }
    case InstanceLock::State::Unavailable:
        // A full disk or a folder someone else owns must not keep the user from working;
        // without the lock, later starts open windows of their own.
        return runInstance(argc, argv, options, nullptr, lock.folderPath());
    case InstanceLock::State::Running:
        break;
    }
    return runInstance(argc, argv, options, &lock);
}
