#pragma once

#include "desktop/handover/HandOverMessage.h"
#include "desktop/handover/HandOverTarget.h"

#include <QTimer>

class MainWindow;

// The main window as the target of hand-overs.
class WindowHandOverTarget : public HandOverTarget
{
public:
    explicit WindowHandOverTarget(MainWindow *window);

    bool modalWidgetActive() const override;
    bool acceptsFiles() const override;
    bool isMinimized() const override;
    void showNormal() override;
    void setUserTime(quint32 time) override;
    void activate() override;
    bool openFile(const QString &path) override;
    void keepForLater(const HandOverMessage &message) override;

private:
    void retry();

    MainWindow *m_window;
    HandOverMessage m_kept;
    // Looks again while a file waits; the window says nothing when it can take files again.
    QTimer m_retryTimer;
};
