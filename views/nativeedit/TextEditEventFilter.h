#pragma once

#include <QObject>

// Watches the whole program while the editor is open: a press anywhere but in the editor (or
// in a popup menu) commits it before the pressed widget sees the press.
class TextEditEventFilter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
