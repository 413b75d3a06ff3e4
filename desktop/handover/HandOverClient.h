#pragma once

#include "desktop/handover/HandOverMessage.h"

#include <QString>

// A second start's end of the hand-over: connects to the running instance (which may still
// be starting), sends the message and waits for the answer, each within its time limit.
class HandOverClient
{
public:
    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kAnswerTimeoutMs = 3000;

    // True when the running instance answered.
    static bool send(const QString &socketPath, const HandOverMessage &message,
                     int connectTimeoutMs = kConnectTimeoutMs, int answerTimeoutMs = kAnswerTimeoutMs);
};
