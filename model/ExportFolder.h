#pragma once

#include "desktop/PrivateFolder.h"

#include <QByteArray>

// The folder that exported song files are written to and dragged from; private to the user.
// A sequencer's saved session may refer to any file in it, so the program never removes,
// replaces or changes one: the user deletes them.
class ExportFolder : public PrivateFolder
{
public:
    ExportFolder(const QString &root, const QStringList &levels);

    // $XDG_DATA_HOME/Korvel/Quorvane/Songs, or ~/.local/share/Korvel/Quorvane/Songs.
    static ExportFolder forCurrentUser();

    // baseName + ".mid" when no entry of that name exists, else the first free of
    // baseName + "_" + counter + ".mid"; empty when none is free.
    QString freeFileName(const QString &baseName) const;
    // The path of a regular file of one of baseName's names above that holds exactly content:
    // one already there, else a new one under the first free name, put there only once it is
    // complete and only while the name is still free. Empty when neither could be had. The
    // folder must be prepared.
    QString songFile(const QString &baseName, const QByteArray &content) const;
};
