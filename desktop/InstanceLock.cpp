#include "desktop/InstanceLock.h"

#include "desktop/ProgramIdentity.h"

#include <QLockFile>

InstanceLock::InstanceLock(const PrivateFolder &folder) : m_folder(folder) {}

InstanceLock::~InstanceLock() = default;

InstanceLock InstanceLock::forCurrentUser()
{
    return InstanceLock(PrivateFolder::inRuntimeFolder(ProgramIdentity::folderLevels()));
}

InstanceLock::State InstanceLock::acquire()
{
    if (m_lock && m_lock->isLocked())
        return State::Running;
    if (!m_folder.prepare())
        return State::Unavailable;
    m_lock = std::make_unique<QLockFile>(m_folder.path() + QStringLiteral("/instance.lock"));
    // A lock is stale only when its process is gone, never because it is old: the running
    // instance holds it for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return State::Running;
    return m_lock->error() == QLockFile::LockFailedError ? State::AlreadyRunning : State::Unavailable;
}

QString InstanceLock::socketPath() const
{
    return m_folder.path() + QStringLiteral("/instance.socket");
}
