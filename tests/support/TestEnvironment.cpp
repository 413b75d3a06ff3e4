#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
const QString kHome = QStringLiteral("home");
const QString kFiles = QStringLiteral("files");
const QString kData = QStringLiteral("data");
const QString kRuntime = QStringLiteral("runtime");
} // namespace

bool TestEnvironment::setUp()
{
    QStandardPaths::setTestModeEnabled(true);
    if (!m_root.isValid())
        return false;
    const QDir root(m_root.path());
    for (const QString &folder : {kHome, kFiles, kData, kRuntime}) {
        if (!root.mkpath(folder))
            return false;
    }
    // The runtime folder is used only when it is closed to everyone else.
    if (!QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    // Qt's test locations (settings among them) lie below the home folder: a home of the test's
    // own keeps tests that run side by side from sharing one settings file.
    qputenv("HOME", QFile::encodeName(m_root.filePath(kHome)));
    // Exported songs go to the data folder, the instance lock to the runtime folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder()));
    return true;
}

QString TestEnvironment::filePath(const QString &name) const
{
    return path() + QLatin1Char('/') + name;
}

QString TestEnvironment::path() const
{
    return m_root.filePath(kFiles);
}

QString TestEnvironment::dataFolder() const
{
    return m_root.filePath(kData);
}

QString TestEnvironment::runtimeFolder() const
{
    return m_root.filePath(kRuntime);
}
