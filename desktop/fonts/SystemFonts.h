#pragma once

#include <QString>

// What the system's font configuration holds, asked of fontconfig directly: unlike Qt's font
// database, the answer does not wait for every font to be read.
class SystemFonts
{
public:
    // Whether a font of this family is installed, by fontconfig's match (case does not count).
    // Generic names ("Sans Serif") are no family of a font.
    static bool hasFamily(const QString &family);
};
