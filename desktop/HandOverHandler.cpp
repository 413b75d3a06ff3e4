#include "desktop/HandOverHandler.h"

#include "desktop/HandOverTarget.h"

void HandOverHandler::handle(const HandOverMessage &message, HandOverTarget *target)
{
    // A question is open (the quit question, say): the start changes nothing.
    if (target->modalWidgetActive())
        return;
    if (const quint32 time = HandOverMessage::userTime(message.startupId))
        target->setUserTime(time);
    if (target->isMinimized())
        target->showNormal();
    target->activate();
    if (!message.path.isEmpty())
        target->openFile(message.path);
}
