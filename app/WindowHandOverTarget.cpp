#include "app/WindowHandOverTarget.h"

#include "app/MainWindow.h"
#include "app/ModelEditor.h"
#include "views/MessageView.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <qpa/qplatformnativeinterface.h>

namespace {
// How long the window manager may take to hand the window the focus.
constexpr int kActivationCheckMs = 500;

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
} // namespace

WindowHandOverTarget::WindowHandOverTarget(MainWindow *window) : m_window(window) {}

bool WindowHandOverTarget::acceptsFiles() const
{
    return m_window->editor() && m_window->editor()->acceptsFilesNow();
}

bool WindowHandOverTarget::showsMessage() const
{
    return m_window->editor() && m_window->editor()->messageView()->isVisible();
}

bool WindowHandOverTarget::isClosed() const
{
    return !m_window->isVisible();
}

bool WindowHandOverTarget::isMinimized() const
{
    return m_window->isMinimized();
}

void WindowHandOverTarget::restore()
{
    // Not activated here: activate() picks what gets the focus, a question open over the
    // window rather than the window it blocks.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
}

void WindowHandOverTarget::setUserTime(quint32 time)
{
    // Window managers refuse to activate a window for a background process unless the
    // request carries the time of the user's action.
    if (!onX11())
        return;
    // What Qt X11 Extras' setAppUserTime asks of the xcb platform, without loading that
    // library into every start.
    using SetAppUserTime = void (*)(QScreen *, quint32);
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    const auto set = native ? reinterpret_cast<SetAppUserTime>(reinterpret_cast<void *>(
                                  native->nativeResourceFunctionForScreen("setappusertime")))
                            : nullptr;
    if (set && QGuiApplication::primaryScreen())
        set(QGuiApplication::primaryScreen(), time);
}

void WindowHandOverTarget::activate()
{
    m_window->raise();
    // A question open over the window is what the user has to see and answer first.
    QWidget *front = QApplication::activeModalWidget();
    if (front)
        front->raise();
    else
        front = m_window;
    front->activateWindow();
    if (!onX11()) {
        // Wayland does not let a program activate itself; ask for the user's attention.
        QApplication::alert(m_window);
        return;
    }
    const QPointer<MainWindow> window(m_window);
    const QPointer<QWidget> activated(front);
    QTimer::singleShot(kActivationCheckMs, m_window, [window, activated] {
        if (window && activated && !activated->isActiveWindow())
            QApplication::alert(window);
    });
}

bool WindowHandOverTarget::openFile(const QString &path)
{
    return m_window->openFile(path);
}
