#include "desktop/handover/HandOverHandler.h"

#include "desktop/handover/HandOverTarget.h"

HandOverHandler::HandOverHandler(HandOverTarget *target) : m_target(target)
{
    m_retryTimer.setInterval(kRetryMs);
    QObject::connect(&m_retryTimer, &QTimer::timeout, [this] { openWaiting(true); });
}

void HandOverHandler::handle(const HandOverMessage &message)
{
    bringToFront(message);
    if (message.path.isEmpty())
        return;
    m_waiting.enqueue(message);
    openWaiting(false);
}

void HandOverHandler::bringToFront(const HandOverMessage &message)
{
    if (const quint32 time = HandOverMessage::userTime(message.startupId))
        m_target->setUserTime(time);
    if (m_target->isMinimized())
        m_target->restore();
    m_target->activate();
}

void HandOverHandler::openWaiting(bool again)
{
    while (!m_waiting.isEmpty()) {
        // The user quit with the question the files waited for: they go with the window.
        if (m_target->isClosed()) {
            m_waiting.clear();
            break;
        }
        if (!m_target->acceptsFiles() || (m_afterOpen && m_target->showsMessage())) {
            if (!m_retryTimer.isActive())
                m_retryTimer.start();
            return;
        }
        const HandOverMessage message = m_waiting.dequeue();
        if (again)
            bringToFront(message);
        m_target->openFile(message.path);
        m_afterOpen = true;
    }
    // What the last file started (a transfer, with Auto Sync) is watched to its end: a file
    // that comes meanwhile waits for the message it may leave.
    if (m_afterOpen && !m_target->isClosed() && !m_target->acceptsFiles()) {
        if (!m_retryTimer.isActive())
            m_retryTimer.start();
        return;
    }
    m_retryTimer.stop();
    m_afterOpen = false;
}
