#include "views/ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool ReturnKey::pressesButton(QAbstractButton *button, const QKeyEvent *event)
{
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) ||
        event->modifiers() != Qt::NoModifier)
        return false;
    button->animateClick();
    return true;
}
