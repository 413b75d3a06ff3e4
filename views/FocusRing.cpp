/*
 * A single event filter on the application flips one shared flag: key presses and shortcut
 * overrides set it, mouse presses and double clicks clear it. Controls read the flag through
 * shows() while painting and call paint() to draw the ring. install() has to run before the flag
 * can change, and reset() puts it back to the mouse state.
 */
#include "views/FocusRing.h"

#include "views/ViewStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {
constexpr qreal kRingWidth = 2;
// Starts false, so no ring appears until a key has been pressed.
bool g_keyboardInUse = false;
// QPointer tells install() whether the filter still exists; the filter is parented to qApp and
// goes with it.
QPointer<FocusRing> g_ring;
} // namespace

void FocusRing::install()
{
    // A second call, or a call before the QApplication exists, does nothing.
    if (g_ring || !qApp)
        return;
    g_ring = new FocusRing(qApp);
    qApp->installEventFilter(g_ring);
}

bool FocusRing::keyboardInUse()
{
    return g_keyboardInUse;
}

bool FocusRing::shows(const QWidget *widget)
{
    return g_keyboardInUse && widget && widget->hasFocus();
}

void FocusRing::paint(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ViewStyle::kAccent, kRingWidth));
    // A pen straddles its path, so moving in by half its width keeps the stroke inside rect: a 0,0
    // 100x30 rect is stroked at 1,1 98x28.
    const qreal inset = kRingWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

void FocusRing::reset()
{
    setKeyboardInUse(false);
}

void FocusRing::setKeyboardInUse(bool inUse)
{
    // An unchanged state returns early, so the focused widget is not repainted on every key press.
    if (g_keyboardInUse == inUse)
        return;
    g_keyboardInUse = inUse;
    // The widget with the focus shows or drops its ring at once.
    if (QWidget *focus = QApplication::focusWidget())
        focus->update();
}

bool FocusRing::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        setKeyboardInUse(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        setKeyboardInUse(false);
        break;
    default:
        break;
    }
    // Returning false lets every event go on to its target, since the filter only watches.
    return false;
}

bool FocusRing::takesFocusBack(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}
