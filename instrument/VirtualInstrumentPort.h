#pragma once

#include "protocol/ModelMidiParser.h"
#include "usb/IUsbBulkPort.h"

#include <QByteArray>
#include <QByteArrayList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class VirtualInstrument;

// A port of the virtual instrument. What the program writes is parsed as the instrument
// would, on the port's own thread as a real instrument works on its own time; answers go out
// on that thread in packets, paced like a USB link.
class VirtualInstrumentPort : public IUsbBulkPort
{
public:
    // generation: the instrument's plug generation when the port was opened; the port is dead
    // once the instrument was unplugged since, even if it came back.
    VirtualInstrumentPort(std::shared_ptr<VirtualInstrument> instrument, int index, quint64 generation);
    ~VirtualInstrumentPort() override;

    bool advise(IUsbBulkPortObserver *observer) override;
    bool write(const quint8 *data, quint32 length) override;
    void stop() override;

private:
    void takeWritten(const QByteArray &bytes);
    void take(const QByteArray &message);
    void deliveryLoop(IUsbBulkPortObserver *observer);
    // Once the instrument went away under the port: waits until the port is stopped, or reports
    // the port ended should the instrument come back first.
    void endAfterUnplug(IUsbBulkPortObserver *observer);
    // Sleeps until the given time; false when the port stops first.
    bool sleepUntil(std::chrono::steady_clock::time_point when);

    std::shared_ptr<VirtualInstrument> m_instrument;
    const int m_index;
    const quint64 m_generation;
    // Only the delivery thread parses and answers.
    ModelMidiParser m_parser;
    QByteArray m_incomingPerformance; // header through footer, while a performance comes in
    bool m_takingPerformance = false;

    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<QByteArray> m_written; // the program's writes, not yet parsed
    std::deque<QByteArray> m_queue;   // answers, not yet delivered
    bool m_stopped = false;
    std::thread m_delivery;
};
