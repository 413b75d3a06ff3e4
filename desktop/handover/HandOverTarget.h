#pragma once

#include <QString>

// The window a hand-over concerns, as far as the hand-over needs it.
class HandOverTarget
{
public:
    // Whether the window takes a file now: no question is open, no transfer runs, no file is
    // being loaded or saved.
    virtual bool acceptsFiles() const = 0;
    // Whether the window shows a message (a failed load's, say) that the user has not
    // dismissed yet.
    virtual bool showsMessage() const = 0;
    // The window was closed (the quit question answered with Quit).
    virtual bool isClosed() const = 0;
    virtual bool isMinimized() const = 0;
    // Brings a minimized window back as it was: a maximized one stays maximized.
    virtual void restore() = 0;
    // The time of the user's action that started the second instance (X server time).
    virtual void setUserTime(quint32 time) = 0;
    // Raises and activates the window, and a question open over it, or marks it where the
    // desktop refuses.
    virtual void activate() = 0;
    virtual bool openFile(const QString &path) = 0;

protected:
    ~HandOverTarget() = default;
};
