#pragma once

#include "desktop/handover/HandOverMessage.h"

#include <QQueue>
#include <QTimer>

class HandOverTarget;

// What the running instance does with second starts' hand-overs: it brings the window back and
// to the front, also while a question is open, so that the user sees something came; then it
// opens their files in the order they came. A file the window cannot take yet (a question is
// open, a transfer runs) waits its turn, and so does one while a message is up that came after
// it (the failure of the file before it, say), until the user has dismissed that. Each second
// start has been told its file was taken: none is dropped, unless the window closes.
class HandOverHandler
{
public:
    explicit HandOverHandler(HandOverTarget *target);
    HandOverHandler(const HandOverHandler &) = delete;
    HandOverHandler &operator=(const HandOverHandler &) = delete;

    void handle(const HandOverMessage &message);
    int waitingFiles() const { return m_waiting.size(); }

    // How often waiting files look whether the window takes them now: the window says
    // nothing when it can.
    static constexpr int kRetryMs = 200;

private:
    struct Waiting
    {
        HandOverMessage message;
        // A message was up when it came, one the user could see before handing it over.
        bool messageWhenCame = false;
    };

    void bringToFront(const HandOverMessage &message);
    // again: the files waited, and the window comes to the front again, as if they came now.
    void openWaiting(bool again);
    // That message has gone: any message up later is new to the waiting files.
    void forgetEarlierMessage();

    HandOverTarget *m_target;
    QQueue<Waiting> m_waiting;
    QTimer m_retryTimer;
};
