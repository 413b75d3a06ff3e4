#include "desktop/InstanceLock.h"

#include "desktop/ProgramIdentity.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kSocketName = QStringLiteral("instance.socket");

// The address holds the path and its closing NUL.
bool fitsSocketAddress(const QString &path)
{
    return QFile::encodeName(path).size() < int(sizeof(sockaddr_un::sun_path));
}

enum class FolderState { Usable, Missing, Unsafe };

// Below a folder everyone writes in, only a folder of ours that nobody else may enter will do,
// never a link: anyone could have made it first, and put their own socket in it.
FolderState shortFolderState(const QByteArray &path)
{
    struct stat info;
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? FolderState::Missing : FolderState::Unsafe;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 0777) != 0700)
        return FolderState::Unsafe;
    return FolderState::Usable;
}

} // namespace

InstanceLock::InstanceLock(const PrivateFolder &folder, const QString &shortRoot)
    : m_folder(folder), m_shortRoot(shortRoot)
{
}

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

bool InstanceLock::socketBesideLock() const
{
    return fitsSocketAddress(m_folder.path() + QLatin1Char('/') + kSocketName);
}

QString InstanceLock::shortFolder() const
{
    return m_shortRoot + QStringLiteral("/quorvane-%1").arg(::geteuid());
}

QString InstanceLock::socketPath() const
{
    if (socketBesideLock())
        return m_folder.path() + QLatin1Char('/') + kSocketName;
    // One socket for each lock folder, as beside the locks.
    const QByteArray name =
        QCryptographicHash::hash(QFile::encodeName(m_folder.path()), QCryptographicHash::Sha256).toHex();
    return shortFolder() + QLatin1Char('/') + QLatin1String(name.left(32)) + QStringLiteral(".socket");
}

bool InstanceLock::prepareSocketFolder() const
{
    if (socketBesideLock())
        return true;
    const QByteArray folder = QFile::encodeName(shortFolder());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return shortFolderState(folder) == FolderState::Usable && fitsSocketAddress(socketPath());
}

bool InstanceLock::socketCanExist() const
{
    if (socketBesideLock())
        return true;
    // Missing: the running instance may still be starting.
    return shortFolderState(QFile::encodeName(shortFolder())) != FolderState::Unsafe &&
           fitsSocketAddress(socketPath());
}
