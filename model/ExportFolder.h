#pragma once

#include "desktop/PrivateFolder.h"

// The folder that exported song files are written to and dragged from; private to the user.
class ExportFolder : public PrivateFolder
{
public:
    ExportFolder(const QString &root, const QStringList &levels);

    // $XDG_CACHE_HOME/Korvel/Quorvane, or ~/.cache/Korvel/Quorvane.
    static ExportFolder forCurrentUser();

    // Deletes the regular files whose names end in ".mid"; does nothing unless the folder
    // exists and is safe.
    void removeMidiFiles() const;
    // baseName + ".mid" when no entry of that name exists, else the first free of
    // baseName + "_" + counter + ".mid"; empty when none is free.
    QString freeFileName(const QString &baseName) const;
};
