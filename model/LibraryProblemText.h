#pragma once

#include "model/LibraryProblem.h"

#include <QCoreApplication>
#include <QString>

// What people are told about a LibraryProblem, the same in the window and the tool: the
// message of a failed load or save, and one translated cause for each problem. The window
// shows the cause below the message; the tool after the message and the file's name.
class LibraryProblemText
{
    Q_DECLARE_TR_FUNCTIONS(LibraryProblemText)

public:
    // "File load error."
    static QString loadError();
    // "File save error."
    static QString saveError();
    // Why it failed, in a sentence; empty for None, and for WriteFailed without a reason.
    // fileName, where given, lets InvalidName say which part of the name rule it breaks;
    // reason is the system's words for a failed write.
    static QString cause(LibraryProblem problem, const QString &fileName = QString(),
                         const QString &reason = QString());

private:
    static QString nameCause(const QString &fileName);
};
