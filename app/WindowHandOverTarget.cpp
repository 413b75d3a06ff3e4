#include "app/WindowHandOverTarget.h"

#include "app/MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QX11Info>

namespace {
// How long the window manager may take to hand the window the focus.
constexpr int kActivationCheckMs = 500;
} // namespace

bool WindowHandOverTarget::modalWidgetActive() const
{
    return QApplication::activeModalWidget() != nullptr;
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
