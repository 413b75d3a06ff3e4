/*
 * Lets the main window answer hand-overs from later starts: report its state, restore and activate
 * it, and open a file through its editor.
 */
#pragma once

#include "desktop/handover/HandOverTarget.h"

class MainWindow;

// The main window as the target of hand-overs.
class WindowHandOverTarget : public HandOverTarget
{
public:
    explicit WindowHandOverTarget(MainWindow *window);

    bool acceptsFiles() const override;
    bool showsMessage() const override;
    bool isClosed() const override;
    bool isMinimized() const override;
    void restore() override;
    void setUserTime(quint32 time) override;
    void activate() override;
    bool openFile(const QString &path) override;

private:
    MainWindow *m_window;
};
