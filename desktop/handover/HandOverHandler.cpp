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
    m_waiting.enqueue({message, m_target->showsMessage()});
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
        const bool messageUp = m_target->showsMessage();
        if (!messageUp)
            forgetEarlierMessage();
        // A message that came after the file did (the failure of the file before it, say) would
        // go unseen with its opening.
        if (!m_target->acceptsFiles() || (messageUp && !m_waiting.head().messageWhenCame)) {
            if (!m_retryTimer.isActive())
                m_retryTimer.start();
            return;
        }
        const HandOverMessage message = m_waiting.dequeue().message;
        if (again)
            bringToFront(message);
        m_target->openFile(message.path);
        // The opening took the earlier message away.
        forgetEarlierMessage();
    }
    m_retryTimer.stop();
}

void HandOverHandler::forgetEarlierMessage()
{
    for (Waiting &waiting : m_waiting)
        waiting.messageWhenCame = false;
}
