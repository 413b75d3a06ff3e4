#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

// Fixed-capacity byte ring. Its owner takes the buffer's lock around every access; only count()
// may be read without it.
class CircularBuffer
{
public:
    explicit CircularBuffer(int capacity, bool recursiveLock = false);
    virtual ~CircularBuffer();

    CircularBuffer(const CircularBuffer &) = delete;
    CircularBuffer &operator=(const CircularBuffer &) = delete;

    int capacity() const { return m_capacity; }
    int count() const { return m_count.load(std::memory_order_acquire); }
    int freeSpace() const { return m_capacity - count(); }

    // Copies min(length, free space) bytes in and returns how many.
    int write(const void *source, int length);
    // Copies min(length, count) bytes out, oldest first, and returns how many; a null
    // destination discards them.
    int read(void *destination, int length);

    // The buffer's lock, usable with std::unique_lock and std::condition_variable_any.
    void lock();
    void unlock();

private:
    int m_writeIndex = 0;
    int m_readIndex = 0;
    std::atomic<int> m_count{0};
    std::unique_ptr<quint8[]> m_storage;
    const int m_capacity;
    const bool m_recursiveLock;
    std::mutex m_mutex;
    std::recursive_mutex m_recursiveMutex;
};
