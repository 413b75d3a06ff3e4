/*
 * A fixed-capacity byte ring in one heap array, with separate read and write indices and an atomic
 * byte count. write() and read() each copy in at most two pieces: the run up to the array's end,
 * then the wrapped part from index 0. lock() and unlock() pick a plain or a recursive mutex,
 * chosen once at construction.
 */
#include "usb/CircularBuffer.h"

#include <cstring>

CircularBuffer::CircularBuffer(int capacity, bool recursiveLock)
    : m_storage(new quint8[std::size_t(qMax(capacity, 0))]), m_capacity(qMax(capacity, 0)),
      m_recursiveLock(recursiveLock)
{
}

CircularBuffer::~CircularBuffer() = default;

int CircularBuffer::write(const void *source, int length)
{
    // A zero-capacity ring has no free space, so n is 0 and the modulo below never divides by
    // zero.
    const int n = qMin(qMax(length, 0), freeSpace());
    if (n == 0 || !source)
        return 0;
    const quint8 *src = static_cast<const quint8 *>(source);
    // Worked case: capacity 8, write index 6, n 5 gives first 2 (slots 6 and 7), then 3 bytes at
    // 0..2, and the new index is 11 % 8 = 3.
    const int first = qMin(n, m_capacity - m_writeIndex);
    std::memcpy(m_storage.get() + m_writeIndex, src, std::size_t(first));
    std::memcpy(m_storage.get(), src + first, std::size_t(n - first));
    m_writeIndex = (m_writeIndex + n) % m_capacity;
    // The count grows only after the bytes are stored, so a count() read without the lock never
    // covers unwritten bytes.
    m_count.fetch_add(n, std::memory_order_acq_rel);
    return n;
}

int CircularBuffer::read(void *destination, int length)
{
    const int n = qMin(qMax(length, 0), count());
    if (n == 0)
        return 0;
    if (destination) {
        quint8 *dst = static_cast<quint8 *>(destination);
        const int first = qMin(n, m_capacity - m_readIndex);
        std::memcpy(dst, m_storage.get() + m_readIndex, std::size_t(first));
        std::memcpy(dst + first, m_storage.get(), std::size_t(n - first));
    }
    // A null destination still advances the index, so the bytes are dropped without being copied.
    m_readIndex = (m_readIndex + n) % m_capacity;
    m_count.fetch_sub(n, std::memory_order_acq_rel);
    return n;
}

void CircularBuffer::lock()
{
    // m_recursiveLock is const, so unlock() always releases the same mutex that lock() took.
    if (m_recursiveLock)
        m_recursiveMutex.lock();
    else
        m_mutex.lock();
}

void CircularBuffer::unlock()
{
    if (m_recursiveLock)
        m_recursiveMutex.unlock();
    else
        m_mutex.unlock();
}
