#pragma once

#include <QString>

struct HandOverMessage;

// The window a hand-over concerns, as far as the hand-over needs it.
class HandOverTarget
{
public:
    virtual bool modalWidgetActive() const = 0;
    // Whether the window takes a file now: no transfer runs, no file is being loaded or saved.
    virtual bool acceptsFiles() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void showNormal() = 0;
    // The time of the user's action that started the second instance (X server time).
    virtual void setUserTime(quint32 time) = 0;
    // Raises and activates the window, or marks it where the desktop refuses.
    virtual void activate() = 0;
    virtual bool openFile(const QString &path) = 0;
    // Keeps a hand-over whose file the window cannot take now and hands it over again once it
    // can; a later one replaces it.
    virtual void keepForLater(const HandOverMessage &message) = 0;

protected:
    ~HandOverTarget() = default;
};
