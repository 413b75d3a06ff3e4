#pragma once

#include "desktop/PrivateFolder.h"

#include <QString>
#include <memory>

class QLockFile;

// One running instance per user: the running instance holds a lock file in a folder only the
// user can enter for its whole life, and listens on a socket beside it for later starts.
class InstanceLock
{
public:
    enum class State { Running, AlreadyRunning, Unavailable };

    explicit InstanceLock(const PrivateFolder &folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // The folder of the user's runtime folder (or a private one under the temporary folder).
    static InstanceLock forCurrentUser();

    // Running: this process holds the lock now; AlreadyRunning: another process does;
    // Unavailable: the folder can't be used safely or the lock can't be written.
    State acquire();
    QString socketPath() const;
    const QString &folderPath() const { return m_folder.path(); }

private:
    PrivateFolder m_folder;
    std::unique_ptr<QLockFile> m_lock;
};
