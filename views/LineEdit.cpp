#include "views/LineEdit.h"

#include <QApplication>

LineEdit::LineEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
}

LineEdit::~LineEdit()
{
    if (m_nativeEdit)
        closeNativeEdit(m_nativeEdit);
}

void LineEdit::openNativeEditor()
{
    if (m_nativeEdit)
        return;
    m_savedText = text();
    const QMargins margins = textMargins();
    m_nativeEdit = openNativeEdit(this, text().toUtf8(), margins.left(), margins.right());
    // The editor shows the text over this field meanwhile.
    setText(QString());
}

void LineEdit::mousePressEvent(QMouseEvent *event)
{
    openNativeEditor();
    QLineEdit::mousePressEvent(event);
}

void LineEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    openNativeEditor();
    QLineEdit::mouseDoubleClickEvent(event);
}

void LineEdit::commitEdit()
{
    QEvent commit(NativeEdit::kCommitEvent);
    QApplication::sendEvent(this, &commit);
}

void LineEdit::cancelEdit()
{
    QEvent cancel(NativeEdit::kCancelEvent);
    QApplication::sendEvent(this, &cancel);
}

bool LineEdit::event(QEvent *event)
{
    if (m_nativeEdit && !m_busy) {
        if (event->type() == NativeEdit::kCommitEvent) {
            m_busy = true;
            const QString typed = readNativeEditText(m_nativeEdit);
            setText(typed);
            m_savedText = typed;
            closeNativeEdit(m_nativeEdit);
            m_nativeEdit = nullptr;
            m_busy = false;
            return true;
        }
        if (event->type() == NativeEdit::kCancelEvent) {
            m_busy = true;
            cancelNativeEditComposition(m_nativeEdit);
            setText(m_savedText);
            closeNativeEdit(m_nativeEdit);
            m_nativeEdit = nullptr;
            m_busy = false;
            return true;
        }
    }
    if (event->type() == NativeEdit::kCommitEvent || event->type() == NativeEdit::kCancelEvent)
        return true;
    return QLineEdit::event(event);
}
