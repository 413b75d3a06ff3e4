#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Reports changes of the mount table: a USB stick or network share mounted or unmounted.
// The kernel flags a change of /proc/self/mountinfo as an exceptional condition on poll.
class MountTableWatcher : public QObject
{
    Q_OBJECT

public:
    explicit MountTableWatcher(QObject *parent = nullptr,
                               const QString &mountTable = QStringLiteral("/proc/self/mountinfo"));
    ~MountTableWatcher() override;

    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void changed();

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
