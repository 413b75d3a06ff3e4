#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class IUsbBulkPortObserver;

// Moves MIDI bytes over one non-blocking file descriptor: a thread of its own reads and hands
// each read to the observer, as a driver call-back would; write() waits for room. The
// descriptor is the caller's; the channel never closes it. takeLostBytes, when given, is asked
// after every read how many incoming bytes the port dropped; any loss reaches the observer as
// bytesLost() after the bytes read.
class FdMidiChannel
{
public:
    explicit FdMidiChannel(int fd, std::function<quint64()> takeLostBytes = {});
    ~FdMidiChannel();
    FdMidiChannel(const FdMidiChannel &) = delete;
    FdMidiChannel &operator=(const FdMidiChannel &) = delete;

    // Starts the reading thread; once.
    bool start(IUsbBulkPortObserver *observer);
    // True when all bytes went out. Fails at once when the device is gone or the channel is
    // stopped, and when the other end takes nothing for kWriteStallMs.
    bool write(const quint8 *data, quint32 length);
    // Ends the reading thread and any waiting write; no call-back runs after it returns.
    void stop();

    static constexpr int kWriteStallMs = 2000;
    static constexpr int kReadChunk = 4096;

private:
    void readLoop(IUsbBulkPortObserver *observer);

    const int m_fd;
    const std::function<quint64()> m_takeLostBytes;
    int m_wakeFd = -1; // eventfd that ends waits in poll()
    bool m_isSocket = false;
    std::atomic<bool> m_stopped{false};
    std::mutex m_writeLock;
    std::thread m_reader;
};
