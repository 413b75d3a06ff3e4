#pragma once

#include "desktop/handover/HandOverMessage.h"

class HandOverTarget;

// What the running instance does with a second start's hand-over: unless a modal window is
// open, bring the window back and to the front, then open the file it names. A file the window
// cannot take yet (a question is open, a transfer runs) is kept and handed over again later.
struct HandOverHandler
{
    static void handle(const HandOverMessage &message, HandOverTarget *target);
};
