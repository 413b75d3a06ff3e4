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

    // shortRoot is where the socket goes when the lock's folder is too deep for a socket's
    // address (see socketPath()): /tmp, not the temporary folder, which may be as deep.
    explicit InstanceLock(const PrivateFolder &folder, const QString &shortRoot = QStringLiteral("/tmp"));
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // The folder of the user's runtime folder (or a private one under the temporary folder).
    static InstanceLock forCurrentUser();

    // Running: this process holds the lock now; AlreadyRunning: another process does;
    // Unavailable: the folder can't be used safely or the lock can't be written.
    State acquire();
    const QString &folderPath() const { return m_folder.path(); }

    // Where the running instance listens, the one rule for it and for later starts: beside the
    // lock, or, where that path would not fit a local socket's address, in the user's own
    // folder below shortRoot ("quorvane-<uid>"), named after the lock's folder.
    QString socketPath() const;
    // For the lock holder, before it listens: makes that short folder where it is needed.
    // False when it is not safe to use.
    bool prepareSocketFolder() const;
    // For a later start: false when no instance can be listening at socketPath() (the path
    // does not fit, or its folder is there but not the user's alone), so there is no point
    // waiting for one.
    bool socketCanExist() const;

private:
    bool socketBesideLock() const;
    QString shortFolder() const;

    PrivateFolder m_folder;
    QString m_shortRoot;
    std::unique_ptr<QLockFile> m_lock;
};
