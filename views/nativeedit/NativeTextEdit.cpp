#include "views/nativeedit/NativeTextEdit.h"

#include "views/nativeedit/NativeEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace {
void tellOwner(QWidget *owner, QEvent::Type type)
{
    if (!owner)
        return;
    QEvent event(type);
    QApplication::sendEvent(owner, &event);
}
} // namespace

NativeTextEdit::NativeTextEdit(QWidget *parent, QWidget *owner) : QLineEdit(parent), m_owner(owner)
{
    setMaxLength(NativeEdit::kMaxLength);
}

void NativeTextEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        event->accept();
        // The commit lets go of the owner: it is kept for the submit that follows.
        const QPointer<QWidget> owner = m_owner;
        tellOwner(owner, NativeEdit::kCommitEvent);
        tellOwner(owner, NativeEdit::kSubmitEvent);
        return;
    }
    case Qt::Key_Escape:
        event->accept();
        tellOwner(m_owner, NativeEdit::kCancelEvent);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

bool NativeTextEdit::focusNextPrevChild(bool next)
{
    // Tab commits, and the focus moves on from the owner, which stands in the tab order where
    // this editor does not.
    const QPointer<QWidget> owner = m_owner;
    if (!owner)
        return QLineEdit::focusNextPrevChild(next);
    tellOwner(owner, NativeEdit::kCommitEvent);
    if (owner) {
        owner->setFocus(Qt::OtherFocusReason);
        QKeyEvent key(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                      next ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::sendEvent(owner, &key);
    }
    return true;
}

void NativeTextEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The editor's own context menu takes the focus for a moment; paste from it must work.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    tellOwner(m_owner, NativeEdit::kCommitEvent);
}
