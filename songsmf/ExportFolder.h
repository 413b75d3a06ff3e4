#pragma once

#include <QString>
#include <QStringList>

// The folder that exported song files are written to and dragged from. It is private to the
// user: every level below a trusted root is created with mode 0700, and a level that is a
// symbolic link, not a folder, or someone else's makes the folder unusable, so that nobody
// else can plant files or links where the program writes and deletes.
class ExportFolder
{
public:
    // root is trusted as it is; levels are created below it in turn.
    ExportFolder(const QString &root, const QStringList &levels);

    // $XDG_RUNTIME_DIR/Korvel/Quorvane when that runtime folder is usable, else
    // <temp>/quorvane-<uid>/Korvel/Quorvane.
    static ExportFolder forCurrentUser();

    const QString &path() const { return m_path; }

    // Creates the missing levels; false when the folder can't be made or used safely.
    bool prepare() const;
    // Deletes the regular files whose names end in ".mid"; does nothing unless the folder
    // exists and is safe.
    void removeMidiFiles() const;
    // baseName + ".mid" when no entry of that name exists, else the first free of
    // baseName + "_" + counter + ".mid"; empty when none is free.
    QString freeFileName(const QString &baseName) const;

private:
    enum class LevelState { Usable, Missing, Unsafe };
    LevelState checkLevel(const QString &path) const;

    QString m_root;
    QStringList m_levels;
    QString m_path;
};
