/*
 * Queues device-event records from the driver's call-backs; on the worker thread, each record
 * becomes a device re-check followed by a listener notification.
 */
#include "usb/BulkEventPusherThread.h"

#include "usb/BulkTransferThreadClient.h"

BulkEventPusherThread::BulkEventPusherThread(BulkTransferThreadClient *client, int capacity)
    : BulkTransferThread(client, capacity, "link-events")
{
}

BulkEventPusherThread::~BulkEventPusherThread()
{
    stopAndWait();
}

bool BulkEventPusherThread::push(const quint8 *value, int size)
{
    return pushRecord(value, size);
}

bool BulkEventPusherThread::pushDeviceEvent()
{
    const quint8 event = 1;
    return pushRecord(&event, 1);
}

void BulkEventPusherThread::drain(std::unique_lock<CircularBuffer> &lock)
{
    // The record's content does not matter: any event means "look again".
    takeRecord(m_record);
    // Unlocked so producers can keep queuing while the link checks devices and notifies.
    lock.unlock();
    if (m_client) {
        m_client->checkDevices();
        m_client->notifyDeviceChanged();
    }
    lock.lock();
}
