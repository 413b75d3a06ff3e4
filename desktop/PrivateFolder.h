#pragma once

#include <QString>
#include <QStringList>

// A folder private to the user: every level below a trusted root is created with mode 0700,
// and a level that is a symbolic link, not a folder, or someone else's makes the folder
// unusable, so that nobody else can plant files or links where the program writes and deletes.
class PrivateFolder
{
public:
    // root is trusted as it is; levels are created below it in turn.
    PrivateFolder(const QString &root, const QStringList &levels);

    // $XDG_RUNTIME_DIR/levels when that runtime folder is usable (ours and closed to everyone
    // else), else <temp>/quorvane-<uid>/levels.
    static PrivateFolder inRuntimeFolder(const QStringList &levels);

    const QString &path() const { return m_path; }

    // Creates the missing levels; false when the folder can't be made or used safely.
    bool prepare() const;
    // Whether every level exists and is safe, without creating anything.
    bool isUsable() const;

private:
    enum class LevelState { Usable, Missing, Unsafe };
    static LevelState checkLevel(const QString &path);

    QString m_root;
    QStringList m_levels;
    QString m_path;
};
