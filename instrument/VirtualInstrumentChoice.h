#pragma once

#include <QString>
#include <QStringList>

// Whether the virtual instrument joins the device list, and with which content: chosen by
// "--virtual-instrument[=FOLDER]" or by the environment variable QUORVANE_VIRTUAL_INSTRUMENT
// (set and empty: built-in content; a folder: content from it).
struct VirtualInstrumentChoice
{
    bool enabled = false;
    QString folder; // empty: built-in content

    static constexpr const char *kOption = "--virtual-instrument";
    static constexpr const char *kEnvironment = "QUORVANE_VIRTUAL_INSTRUMENT";

    // Takes the option out of the arguments (it may carry an optional value, which
    // QCommandLineParser cannot express); falls back to the environment. The last option wins.
    static VirtualInstrumentChoice take(QStringList *arguments);
};
