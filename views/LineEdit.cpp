/*
 * A read-only line edit that hands real typing to a native editor opened over it, by a mouse
 * press, Tab focus, F2, Space or a printable key. While the editor is open, the field's own text
 * is emptied and the old text kept. A commit event copies the editor's text back and closes it,
 * and a cancel event restores the old text. Return, Enter and the submit event emit submitted().
 */
#include "views/LineEdit.h"

#include "views/AccessibleControl.h"
#include "views/FocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

LineEdit::LineEdit(QWidget *parent) : QLineEdit(parent)
{
    // Before anything that tells a screen reader of a change: the first such word fixes how
    // the widget is described.
    AccessibleControl::setRole(this, QAccessible::EditableText);
    AccessibleControl::setValueFromText(this, true);
    // Read-only, so keys that reach the base class never change the text directly.
    setReadOnly(true);
}

LineEdit::~LineEdit()
{
    // An editor still open when the field is destroyed is closed with it.
    if (m_nativeEdit)
        closeNativeEdit(m_nativeEdit);
}

void LineEdit::openNativeEditor()
{
    // Only one editor is open at a time; a press while one is open just goes on to the base class.
    if (m_nativeEdit)
        return;
    // Kept so that a cancel can put it back.
    m_savedText = text();
    const QMargins margins = textMargins();
    // The field's left and right text margins go to the editor as well.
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

void LineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Reached with the keyboard: ready to type at once.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        openNativeEditor();
}

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    // Return and Enter submit without opening an editor.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit submitted();
        event->accept();
        return;
    }
    // Keys held with Control or Alt skip this branch and go on to the base class.
    if (event->key() == Qt::Key_F2 || event->key() == Qt::Key_Space ||
        (!typed.isEmpty() && typed.at(0).isPrint() &&
         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
        // Typing starts the editor, which takes the key (F2 and Space only open it).
        const bool insert = event->key() != Qt::Key_F2 && event->key() != Qt::Key_Space;
        openNativeEditor();
        // If no editor came up, the typed key is dropped but still accepted.
        if (insert && m_nativeEdit) {
            m_nativeEdit->insert(typed);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    // The ring is left off while an editor covers the field.
    if (!m_nativeEdit && FocusRing::shows(this)) {
        QPainter painter(this);
        FocusRing::paint(painter, rect(), 0);
    }
}

void LineEdit::commitEdit()
{
    // sendEvent is synchronous, so with an editor open the text is already in place when this
    // returns.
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
    // m_busy stops a commit or cancel that arrives while one is being handled from running twice.
    if (m_nativeEdit && !m_busy) {
        if (event->type() == NativeEdit::kCommitEvent) {
            m_busy = true;
            const QString typed = readNativeEditText(m_nativeEdit);
            setText(typed);
            m_savedText = typed;
            // The pointer is cleared only after the editor is closed, and m_busy last, so events
            // arriving meanwhile find the field busy.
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
    if (event->type() == NativeEdit::kSubmitEvent) {
        emit submitted();
        return true;
    }
    // With no editor open, or during handling, stray commit and cancel events are swallowed
    // instead of going to QLineEdit.
    if (event->type() == NativeEdit::kCommitEvent || event->type() == NativeEdit::kCancelEvent)
        return true;
    return QLineEdit::event(event);
}
