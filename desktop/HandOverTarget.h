#pragma once

#include <QString>

// The window a hand-over concerns, as far as the hand-over needs it.
class HandOverTarget
{
public:
    virtual bool modalWidgetActive() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void showNormal() = 0;
    // The time of the user's action that started the second instance (X server time).
    virtual void setUserTime(quint32 time) = 0;
    // Raises and activates the window, or marks it where the desktop refuses.
    virtual void activate() = 0;
    virtual bool openFile(const QString &path) = 0;

protected:
    ~HandOverTarget() = default;
};
