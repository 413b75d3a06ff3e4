/*
 * One reader thread polls the descriptor together with an eventfd and hands each read to the
 * observer. Writers loop on non-blocking writes and poll for room. stop() writes to the eventfd
 * once and never drains it, so every later poll in the reader or a writer returns at once. After
 * that, the reader exits without portEnded() and writes fail.
 */
#include "usb/alsa/FdMidiChannel.h"

#include "usb/ThreadName.h"

#include "usb/IUsbBulkPortObserver.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

FdMidiChannel::FdMidiChannel(int fd, std::function<quint64()> takeLostBytes)
    : m_fd(fd), m_takeLostBytes(std::move(takeLostBytes))
{
    // If this fails, start() refuses and stop() only joins.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd >= 0) {
        // Non-blocking mode makes reads and writes return EAGAIN instead of hanging, which lets a
        // stop end them. The flag changes the caller's descriptor too.
        const int flags = ::fcntl(m_fd, F_GETFL);
        if (flags >= 0)
            ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
        struct stat info;
        m_isSocket = ::fstat(m_fd, &info) == 0 && S_ISSOCK(info.st_mode);
    }
}

FdMidiChannel::~FdMidiChannel()
{
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool FdMidiChannel::start(IUsbBulkPortObserver *observer)
{
    if (m_fd < 0 || m_wakeFd < 0 || !observer || m_reader.joinable() || m_stopped)
        return false;
    m_reader = std::thread([this, observer] {
        ThreadName::setCurrent("alsa-reader");
        readLoop(observer);
    });
    return true;
}

void FdMidiChannel::stop()
{
    // exchange() makes only the first stop() signal the eventfd. The channel cannot be started
    // again afterwards.
    if (!m_stopped.exchange(true) && m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
    // A stop() from inside an observer call runs on the reader thread, which cannot join itself.
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
        m_reader.join();
}

void FdMidiChannel::readLoop(IUsbBulkPortObserver *observer)
{
    quint8 buffer[kReadChunk];
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    while (!m_stopped) {
        // No timeout: only input, a hang-up or the eventfd ends the wait.
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Once stopped, pending input is not delivered.
        if (fds[1].revents || m_stopped)
            return;
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
            continue;
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n > 0) {
            observer->dataReceived(buffer, static_cast<quint32>(n));
            // The loss is asked for after the bytes just read, so bytesLost() marks the gap behind
            // them.
            if (m_takeLostBytes && m_takeLostBytes() > 0)
                observer->bytesLost();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Nothing to read although poll said so: an error or hang-up that would only repeat.
        if (n < 0 && errno == EAGAIN && !(fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
            continue;
        // End of file (n == 0) or any other error ends the reader with portEnded().
        break;
    }
    // Ended by the device or an error, not by stop(): the link must hear of it.
    if (!m_stopped)
        observer->portEnded();
}

bool FdMidiChannel::write(const quint8 *data, quint32 length)
{
    // Serializes writers, so the bytes of two writes never interleave.
    std::lock_guard<std::mutex> guard(m_writeLock);
    quint32 done = 0;
    pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
    while (done < length) {
        if (m_stopped || m_fd < 0)
            return false;
        // A socket whose peer left must fail the write, not raise SIGPIPE.
        const ssize_t n = m_isSocket ? ::send(m_fd, data + done, length - done, MSG_NOSIGNAL)
                                     : ::write(m_fd, data + done, length - done);
        if (n > 0) {
            done += static_cast<quint32>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        // Full: wait for room, but not forever on a device that takes nothing.
        const int ready = ::poll(fds, 2, kWriteStallMs);
        // A timeout (ready == 0) fails the write. An interrupted poll goes around the loop again.
        if (ready <= 0 && !(ready < 0 && errno == EINTR))
            return false;
        // A readable eventfd means stop() was called.
        if (fds[1].revents || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
    }
    return true;
}
