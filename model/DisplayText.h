#pragma once

#include <QString>

// Text from files, file names or the instrument, made safe to show inside one line: in the
// tool's output and in the window's title alike.
class DisplayText
{
public:
    // Control characters become escapes (\t, \n, \x1b, \u2028), and the backslash doubles so
    // that no escape is forged.
    static QString printable(const QString &text);
};
