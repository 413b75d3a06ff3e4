#pragma once

#include "instrument/VirtualInstrumentContent.h"

#include <QByteArrayList>
#include <atomic>
#include <mutex>

class IUsbBulkObserver;

// The state of one simulated instrument, shared by its driver, device and ports: what it
// holds, which ports are open, whether it is still plugged in, and the counters its staged
// faults go by. Its answers to requests are built here; ports deliver them.
class VirtualInstrument
{
public:
    explicit VirtualInstrument(VirtualInstrumentContent content);

    const VirtualInstrumentConfig &config() const { return m_content.config; }
    bool isPresent() const { return !m_unplugged; }

    void setObserver(IUsbBulkObserver *observer);
    // Takes the instrument away: its device leaves the list and the observer hears of it.
    void unplug();

    bool claimPort(int index);
    void releasePort(int index);

    // The messages that answer one complete system exclusive message from the program.
    QByteArrayList answer(const QByteArray &message);
    // Keeps a performance the program sent (header through footer) and acknowledges it.
    QByteArrayList takePerformance(const QByteArray &performance);

    // Counts one answer message going out and says whether it goes. A lost one is dropped,
    // with the loss reported as a raw MIDI port reports an overrun or without a trace. A bulk
    // dump that is the one to corrupt gets a wrong checksum.
    enum class Outgoing { Send, LostReported, LostSilently };
    Outgoing prepareOutgoing(QByteArray *message);
    // Counts delivered bytes; returns how many of `length` may still go before an unplug.
    qint64 allowBytes(qint64 length);

    QByteArray performance();
    QByteArray songList() const;

    // Faults staged while the instrument runs, counted from now on (tests and demos).
    void setBusy(bool busy) { m_busy = busy; }
    // Answers nothing at all while muted; hears and keeps what it is sent.
    void setMute(bool mute) { m_mute = mute; }
    bool isMute() const { return m_mute; }
    void dropMessageFromNow(int nth);
    void loseMessageFromNow(int nth);
    void corruptBulkDumpFromNow(int nth);
    void unplugAfterBytesFromNow(qint64 bytes);
    // The port's reading fails before the next answer, as a raw MIDI read error would: the
    // port stops delivering while the instrument stays plugged in.
    void failReadingFromNow() { m_readFails = true; }
    bool readFails() const { return m_readFails; }

private:
    QByteArrayList performanceMessages();

    VirtualInstrumentContent m_content;
    mutable std::mutex m_lock;
    IUsbBulkObserver *m_observer = nullptr;
    QVector<bool> m_portOpen;
    std::atomic<bool> m_unplugged{false};
    std::atomic<bool> m_busy;
    std::atomic<bool> m_mute;
    std::atomic<bool> m_readFails{false};
    qint64 m_messagesSent = 0;
    qint64 m_bulkDumpsSent = 0;
    qint64 m_bytesSent = 0;
    // The message, bulk dump and byte counts at which the staged faults strike; 0 never.
    qint64 m_dropAt = 0;
    qint64 m_loseAt = 0;
    qint64 m_corruptAt = 0;
    qint64 m_unplugAt = 0;
};
