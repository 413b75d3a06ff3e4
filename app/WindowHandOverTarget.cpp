#include "app/WindowHandOverTarget.h"

#include "app/MainWindow.h"
#include "app/ModelEditor.h"
#include "desktop/handover/HandOverHandler.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QX11Info>

namespace {
// How long the window manager may take to hand the window the focus.
constexpr int kActivationCheckMs = 500;
// How often a kept file looks whether the window takes it now.
constexpr int kRetryMs = 200;
} // namespace

WindowHandOverTarget::WindowHandOverTarget(MainWindow *window) : m_window(window)
{
    m_retryTimer.setInterval(kRetryMs);
    QObject::connect(&m_retryTimer, &QTimer::timeout, [this] { retry(); });
}

bool WindowHandOverTarget::modalWidgetActive() const
{
    return QApplication::activeModalWidget() != nullptr;
}

bool WindowHandOverTarget::acceptsFiles() const
{
    return m_window->editor() && m_window->editor()->acceptsFilesNow();
}

bool WindowHandOverTarget::isMinimized() const
{
    return m_window->isMinimized();
}

void WindowHandOverTarget::showNormal()
{
    m_window->showNormal();
}

void WindowHandOverTarget::setUserTime(quint32 time)
{
    // Window managers refuse to activate a window for a background process unless the
    // request carries the time of the user's action.
    if (QX11Info::isPlatformX11())
        QX11Info::setAppUserTime(time);
}

void WindowHandOverTarget::activate()
{
    m_window->raise();
    m_window->activateWindow();
    if (!QX11Info::isPlatformX11()) {
        // Wayland does not let a program activate itself; ask for the user's attention.
        QApplication::alert(m_window);
        return;
    }
    const QPointer<MainWindow> window(m_window);
    QTimer::singleShot(kActivationCheckMs, m_window, [window] {
        if (window && !window->isActiveWindow())
            QApplication::alert(window);
    });
}

bool WindowHandOverTarget::openFile(const QString &path)
{
    return m_window->openFile(path);
}

void WindowHandOverTarget::keepForLater(const HandOverMessage &message)
{
    m_kept = message;
    m_retryTimer.start();
}

void WindowHandOverTarget::retry()
{
    // The window closed meanwhile (the quit question answered with Quit): the file goes too.
    if (!m_window->isVisible()) {
        m_retryTimer.stop();
        return;
    }
    if (modalWidgetActive() || !acceptsFiles())
        return;
    m_retryTimer.stop();
    // Brought to the front again, as if the start happened now.
    HandOverHandler::handle(m_kept, this);
}
