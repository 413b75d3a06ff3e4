#pragma once

#include <QString>
#include <QStringList>

// The names the program is known by on the desktop: its saved settings, its private folders
// and its window title.
namespace ProgramIdentity {

inline const QString kOrganization = QStringLiteral("Korvel");
inline const QString kApplication = QStringLiteral("Quorvane");

// The levels of the program's private folders below their root.
inline QStringList folderLevels()
{
    return {kOrganization, kApplication};
}

} // namespace ProgramIdentity
