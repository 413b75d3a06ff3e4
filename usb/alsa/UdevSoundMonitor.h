#pragma once

#include <atomic>
#include <functional>
#include <thread>

// Watches the sound subsystem for cards coming and going, on a thread of its own, and calls
// back on that thread for every change.
class UdevSoundMonitor
{
public:
    UdevSoundMonitor();
    ~UdevSoundMonitor();
    UdevSoundMonitor(const UdevSoundMonitor &) = delete;
    UdevSoundMonitor &operator=(const UdevSoundMonitor &) = delete;

    // False when udev cannot be watched (no udev on this system).
    bool start(std::function<void()> changed);
    void stop();

private:
    void run(std::function<void()> changed);

    struct udev *m_udev = nullptr;
    struct udev_monitor *m_monitor = nullptr;
    int m_wakeFd = -1;
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};
