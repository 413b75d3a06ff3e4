#include "views/ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool ReturnKey::pressesButton(QAbstractButton *button, const QKeyEvent *event)
{
    // The keypad's Enter carries the keypad modifier; any other modifier makes it a shortcut.
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    button->animateClick();
    return true;
}
