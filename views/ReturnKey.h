#pragma once

class QAbstractButton;
class QKeyEvent;

// Return and Enter press a push button as Space does, the way a desktop's dialogs let them.
class ReturnKey
{
public:
    // True, having pressed the button, when the key was Return or Enter (the keypad's too)
    // without modifiers.
    static bool pressesButton(QAbstractButton *button, const QKeyEvent *event);
};
