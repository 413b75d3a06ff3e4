#pragma once

#include <QString>

// The tool's two output streams: results on standard output, the one line that says what
// went wrong on standard error.
class Console
{
public:
    static void out(const QString &line);
    static void error(const QString &line);
};
