#pragma once

#include "desktop/HandOverTarget.h"

class MainWindow;

// The main window as the target of hand-overs.
class WindowHandOverTarget : public HandOverTarget
{
public:
    explicit WindowHandOverTarget(MainWindow *window) : m_window(window) {}

    bool modalWidgetActive() const override;
    bool isMinimized() const override;
    void showNormal() override;
    void setUserTime(quint32 time) override;
    void activate() override;
    bool openFile(const QString &path) override;

private:
    MainWindow *m_window;
};
