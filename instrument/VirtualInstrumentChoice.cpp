/*
 * Pulls every occurrence of the virtual instrument option out of the program's arguments and reads
 * the environment variable only when none was found, so a later parser never sees the option.
 */
#include "instrument/VirtualInstrumentChoice.h"

#include <QtGlobal>

VirtualInstrumentChoice VirtualInstrumentChoice::take(QStringList *arguments)
{
    VirtualInstrumentChoice choice;
    const QString option = QString::fromLatin1(kOption);
    const QString withValue = option + QLatin1Char('=');
    bool fromOption = false;
    // Index 0, the program name, is skipped; i advances only when nothing was removed.
    for (int i = 1; i < arguments->size();) {
        const QString &arg = arguments->at(i);
        if (arg == QLatin1String("--"))
            break;
        if (arg == option || arg.startsWith(withValue)) {
            fromOption = true;
            choice.enabled = true;
            choice.folder = arg == option ? QString() : arg.mid(withValue.size());
            arguments->removeAt(i);
            continue;
        }
        ++i;
    }
    if (!fromOption && qEnvironmentVariableIsSet(kEnvironment)) {
        choice.enabled = true;
        choice.folder = qEnvironmentVariable(kEnvironment);
    }
    return choice;
}
