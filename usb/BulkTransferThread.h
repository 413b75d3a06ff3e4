#pragma once

#include "usb/CircularBuffer.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class BulkTransferThreadClient;

// A worker thread that drains a byte ring into the USB link. Producers (driver call-backs, senders)
// only copy into the ring and return; the thread hands the bytes on without holding the ring's lock,
// so a producer never waits for a handler.
//
// A plain std::thread rather than a QThread: every hand-off, including the thread's end, then goes
// through std primitives that ThreadSanitizer can follow. restart() and destruction come from one
// controlling thread at a time (the USB link serialises them under its device lock).
class BulkTransferThread
{
public:
    virtual ~BulkTransferThread();

    BulkTransferThread(const BulkTransferThread &) = delete;
    BulkTransferThread &operator=(const BulkTransferThread &) = delete;

    // Clears the stop request and starts the thread; a running thread just goes on. Linux gives
    // an unprivileged thread no higher priority than its creator's (QThread ignores it there too),
    // so `priority` is kept for the callers' sake only.
    void restart(QThread::Priority priority);
    // The thread hands over everything already queued, then ends.
    void requestStop();
    // True from restart() until the thread has handed over its last bytes after a stop request.
    bool isRunning();
    // Bytes waiting in the ring, framing included.
    int pendingBytes() const { return m_buffer.count(); }

protected:
    // name: the thread's name for the system.
    BulkTransferThread(BulkTransferThreadClient *client, int capacity, const char *name);

    // Every subclass calls this first in its destructor, so no handler runs on a half-destroyed object.
    void stopAndWait();

    // A length-prefixed record, queued whole or dropped whole. Wakes the thread either way.
    // With waitForRoom, a full ring makes the producer wait that long for the thread to take
    // bytes out before the record is dropped.
    // endsMessage: the record closes a message, so a gathering thread hands it on at once.
    bool pushRecord(const quint8 *bytes, int length, int waitForRoomMs = 0, bool endsMessage = false);
    // Under the ring's lock: takes the next record written by pushRecord into `record`.
    void takeRecord(std::vector<quint8> &record);

    // Called with the ring's lock held and bytes waiting; may release the lock around handlers but
    // holds it again on return.
    virtual void drain(std::unique_lock<CircularBuffer> &lock) = 0;

    BulkTransferThreadClient *const m_client;
    CircularBuffer m_buffer;
    std::condition_variable_any m_wake;
    bool m_stopping = false;
    // Set while the thread lets a stream gather (under the ring's lock): producers then wake it
    // only once the ring is half full.
    bool m_gathering = false;
    // Set when a record that closes a message arrives, also while the listeners run; cleared
    // when the thread takes the records out (under the ring's lock).
    bool m_messageEnded = false;

private:
    void run();

    // Between restart() and the moment the loop decides to end; guarded by the ring's lock.
    bool m_loopActive = false;
    const char *const m_name;
    std::thread m_thread;
};
