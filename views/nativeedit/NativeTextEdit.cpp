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
    case Qt::Key_Enter:
        event->accept();
        tellOwner(m_owner, NativeEdit::kCommitEvent);
        return;
    case Qt::Key_Escape:
        event->accept();
        tellOwner(m_owner, NativeEdit::kCancelEvent);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void NativeTextEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The editor's own context menu takes the focus for a moment; paste from it must work.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    tellOwner(m_owner, NativeEdit::kCommitEvent);
}
