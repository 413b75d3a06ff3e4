#include "desktop/handover/HandOverHandler.h"

#include "desktop/handover/HandOverTarget.h"

void HandOverHandler::handle(const HandOverMessage &message, HandOverTarget *target)
{
    // A question is open (the quit question, say): the window stays as it is, and the file
    // waits for the answer.
    if (target->modalWidgetActive()) {
        if (!message.path.isEmpty())
            target->keepForLater(message);
        return;
    }
    if (const quint32 time = HandOverMessage::userTime(message.startupId))
        target->setUserTime(time);
    if (target->isMinimized())
        target->showNormal();
    target->activate();
    if (message.path.isEmpty())
        return;
    if (target->acceptsFiles())
        target->openFile(message.path);
    else
        target->keepForLater(message);
}
