#pragma once

#include "instrument/ChaosSchedule.h"
#include "instrument/FaultLog.h"
#include "instrument/VirtualInstrumentContent.h"

#include <QByteArrayList>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class IUsbBulkObserver;

// The state of one simulated instrument, shared by its driver, device and ports: what it
// holds, which ports are open, whether it is still plugged in, and the counters its staged
// faults go by. Its answers to requests are built here; ports deliver them.
class VirtualInstrument
{
public:
    explicit VirtualInstrument(VirtualInstrumentContent content);
    ~VirtualInstrument();

    const VirtualInstrumentConfig &config() const { return m_content.config; }
    bool isPresent() const { return !m_unplugged; }
    // Counts the unplugs: a port opened before the latest one is dead, as a device node of a
    // re-plugged instrument is a new one.
    quint64 plugGeneration() const { return m_plugGeneration; }

    void setObserver(IUsbBulkObserver *observer);
    // Takes the instrument away: its device leaves the list and the observer hears of it.
    void unplug();
    // Brings it back: its device returns to the list and the observer hears of it.
    void replug();

    bool claimPort(int index);
    void releasePort(int index);

    // The messages that answer one complete system exclusive message from the program.
    QByteArrayList answer(const QByteArray &message);
    // Keeps a performance the program sent (header through footer) and acknowledges it.
    QByteArrayList takePerformance(const QByteArray &performance);

    // Counts one answer message going out and says how it goes. A lost one is dropped, with
    // the loss reported as a raw MIDI port reports an overrun or without a trace. A bulk dump
    // that is the one to corrupt gets a wrong checksum. Under chaos the schedule may change the
    // message (real-time bytes, a busy status, a wrong checksum) and how it goes.
    enum class Outgoing { Send, LostReported, LostSilently };
    struct Delivery
    {
        Outgoing outgoing = Outgoing::Send;
        int delayMs = 0;      // held back this long first
        QVector<int> packets; // handed over one by one in these sizes; empty: the usual packets
    };
    Delivery prepareOutgoing(QByteArray *message);
    // Counts delivered bytes; returns how many of `length` may still go before an unplug.
    qint64 allowBytes(qint64 length);
    // The bytes per second answers go at now: the configured rate, or a slow spell's.
    qint64 currentRate();
    // Whether the port refuses this write of the program (under chaos; never a poll).
    bool failsWrite(const quint8 *data, quint32 length);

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

    // Seeded faults from now on (see ChaosSchedule): a share `rate` of the answer messages gets
    // one. Setting a seed again starts its schedule afresh. An instrument unplugged by the
    // schedule comes back by itself after a moment.
    void setChaos(quint32 seed, double rate = ChaosSchedule::kDefaultRate);
    void stopChaos();
    // Every fault injected, staged or scheduled.
    FaultLog &faultLog() { return m_faultLog; }

private:
    QByteArrayList performanceMessages();
    void replugLoop();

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

    std::unique_ptr<ChaosSchedule> m_chaos;
    qint64 m_slowRate = 0;
    qint64 m_slowUntilMs = 0;
    // How long an unplug the schedule staged keeps the instrument away; 0: for good.
    int m_replugAfterMs = 0;
    std::atomic<quint64> m_plugGeneration{0};
    FaultLog m_faultLog;

    // The thread that plugs the instrument back in, started with the first chaos.
    std::mutex m_replugLock;
    std::condition_variable m_replugWake;
    qint64 m_replugAtMs = 0; // 0: nothing to do
    bool m_replugStopping = false;
    std::thread m_replugThread;
};
