#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// What the user asked for on the command line, checked for form only: the command, its
// arguments and options. Whether a device or file exists is for the command to find out.
struct CliArguments
{
    Q_DECLARE_TR_FUNCTIONS(CliArguments)

public:
    enum class Outcome { Run, Help, Version, UsageError };

    QString command;
    QStringList arguments;  // the command's own, after the command name
    QString device;         // --device NAME|INDEX; empty: the saved choice
    int sortMode = 0;       // songs --sort, as the model numbers its sort modes
    int songNumber = -1;    // convert-syx --song; -1: from the first song data dump
    int holdSeconds = 0;    // status --hold: keep the connection this long after reporting
    bool allSongs = false;  // export-song --all
    bool overwrite = false; // receive --overwrite: an existing file is replaced
    bool verify = false;    // receive --verify: received twice, and saved only when both agree;
                            // send --verify: read back and compared after the send
    bool resume = false;    // backup --resume DIR.partial: finish a backup that stopped

    // Parses arguments (argv[0] first, the virtual instrument option already taken out).
    // UsageError comes with *error set to one line for the user.
    static Outcome parse(const QStringList &arguments, CliArguments *out, QString *error, QString *helpText);

    // "Usage: quorvane-cli convert-syx IN.syx OUT.mid [--song N]" for "convert-syx".
    static QString usage(const char *command);

    static constexpr int kLastSongNumber = 127;
    static constexpr int kMaxHoldSeconds = 3600;

private:
    // The help's text above the options.
    static QString description();
};
