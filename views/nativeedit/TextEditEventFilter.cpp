/*
 * Installed on the whole application, it looks only at presses and double clicks outside the
 * editor and outside popups. It always returns false, so the pressed widget still receives the
 * press, after the owner has been sent a commit.
 */
#include "views/nativeedit/TextEditEventFilter.h"

#include "views/nativeedit/InputTextSupport.h"
#include "views/nativeedit/NativeEdit.h"
#include "views/nativeedit/NativeTextEdit.h"

#include <QApplication>
#include <QWidget>

bool TextEditEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return false;
    }
    QWidget *widget = qobject_cast<QWidget *>(watched);
    InputTextSupport *support = NativeEdit::currentSupport();
    if (!widget || !support || !support->owner() || !support->editor())
        return false;
    // Presses inside the editor edit; presses in a popup (its context menu) use the menu.
    if (widget == support->editor() || support->editor()->isAncestorOf(widget) ||
        widget->window()->windowType() == Qt::Popup)
        return false;
    // sendEvent is synchronous, so the owner reads the text and closes the editor before the press
    // reaches its target.
    QEvent commit(NativeEdit::kCommitEvent);
    QApplication::sendEvent(support->owner(), &commit);
    return false;
}
