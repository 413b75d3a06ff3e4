/*
 * Watches udev's netlink stream for the sound subsystem on a thread of its own and calls the given
 * callback there when a card is added or removed. start builds the udev context, the filtered
 * monitor and an eventfd, then launches the thread that runs run, which polls the monitor socket
 * and the eventfd together. stop sets the atomic flag, writes to the eventfd to wake the blocked
 * poll, and joins. The destructor calls stop before releasing the udev objects and the descriptor,
 * so the thread is gone before they are freed.
 */
#include "usb/alsa/UdevSoundMonitor.h"

#include "usb/ThreadName.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

UdevSoundMonitor::UdevSoundMonitor() = default;

UdevSoundMonitor::~UdevSoundMonitor()
{
    stop();
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool UdevSoundMonitor::start(std::function<void()> changed)
{
    // A second start while the thread runs is refused, and so is an empty callback.
    if (m_thread.joinable() || !changed)
        return false;
    m_udev = udev_new();
    if (!m_udev)
        return false;
    // When this or a later step fails, whatever was created so far stays in the members and the
    // destructor releases it.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "sound", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0)
        return false;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    m_thread = std::thread([this, changed = std::move(changed)] {
        ThreadName::setCurrent("udev-monitor");
        run(changed);
    });
    return true;
}

void UdevSoundMonitor::stop()
{
    // exchange lets only the first stop write, and that one write makes the eventfd readable.
    if (!m_stopped.exchange(true) && m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void UdevSoundMonitor::run(std::function<void()> changed)
{
    pollfd fds[2] = {{udev_monitor_get_fd(m_monitor), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    while (!m_stopped) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Any event on the eventfd, error flags included, ends the loop, and so does a stop seen
        // just after poll returns.
        if (fds[1].revents || m_stopped)
            return;
        if (fds[0].revents & POLLIN) {
            udev_device *device = udev_monitor_receive_device(m_monitor);
            if (!device)
                continue;
            // One report per card coming or going, not one per control, PCM and MIDI node.
            const char *sysname = udev_device_get_sysname(device);
            const char *action = udev_device_get_action(device);
            // Other actions, such as "change", are not reported; only "add" and "remove" of a
            // cardN node are.
            const bool cardEvent = sysname && std::strncmp(sysname, "card", 4) == 0 && action &&
                                   (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0);
            udev_device_unref(device);
            if (cardEvent)
                changed();
        }
    }
}
