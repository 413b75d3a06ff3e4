#pragma once

#include <QLineEdit>
#include <QPointer>

// The editor itself: an editable line edit that tells its owner of Enter, Escape and the
// loss of the focus.
class NativeTextEdit : public QLineEdit
{
    Q_OBJECT

public:
    NativeTextEdit(QWidget *parent, QWidget *owner);

    QWidget *owner() const { return m_owner; }
    void detach() { m_owner = nullptr; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<QWidget> m_owner;
};
