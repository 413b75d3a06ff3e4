/*
 * Holds the owner and the editor as QPointers, so either may be destroyed first. relayout does
 * nothing until both are set. It places the editor over the owner in window coordinates and copies
 * the owner's font and the stored margins. A screen change of the owner's window refreshes the
 * scale and runs relayout again.
 */
#include "views/nativeedit/InputTextSupport.h"

#include "views/nativeedit/NativeTextEdit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

InputTextSupport::InputTextSupport(QWidget *owner) : QObject(owner), m_owner(owner)
{
    m_scale = scaleFactor(nullptr);
    // The connection is made only if the window already has a native handle at construction;
    // otherwise screen changes are never heard.
    if (QWindow *window = owner->window()->windowHandle())
        connect(window, &QWindow::screenChanged, this, &InputTextSupport::screenChangedEvent);
}

InputTextSupport::~InputTextSupport() = default;

void InputTextSupport::setMargins(int left, int right)
{
    m_leftMargin = left;
    m_rightMargin = right;
}

// Order of preference: the given screen, the owner's window, the primary screen, and finally 1.0.
double InputTextSupport::scaleFactor(QScreen *screen) const
{
    if (screen)
        return screen->devicePixelRatio();
    if (m_owner) {
        if (const QWindow *window = m_owner->window()->windowHandle())
            return window->devicePixelRatio();
        if (QGuiApplication::primaryScreen())
            return QGuiApplication::primaryScreen()->devicePixelRatio();
    }
    return 1.0;
}

QRect InputTextSupport::editGeometry() const
{
    if (!m_owner)
        return QRect();
    // Qt scales logical pixels itself: the editor simply covers its owner.
    return QRect(m_owner->mapTo(m_owner->window(), QPoint(0, 0)), m_owner->size());
}

void InputTextSupport::relayout()
{
    if (!m_owner || !m_editor)
        return;
    m_editor->setGeometry(editGeometry());
    m_editor->setFont(m_owner->font());
    m_editor->setTextMargins(m_leftMargin, 0, m_rightMargin, 0);
}

void InputTextSupport::screenChangedEvent(QScreen *screen)
{
    m_scale = scaleFactor(screen);
    relayout();
}
