#include "cli/FileCommands.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/InputFile.h"
#include "cli/Interruption.h"
#include "cli/SyxSongReader.h"
#include "model/DisplayText.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblemText.h"
#include "model/ModelParameters.h"
#include "model/ParamIds.h"
#include "model/ResultCodes.h"
#include "songsmf/SongSmfConverter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int fail(const QString &line)
{
    Console::error(line);
    return kExitFailure;
}

int usage(const QString &line)
{
    //: %1 what is wrong, a sentence; %2 "Usage: quorvane-cli" and the command's synopsis
    Console::error(QCoreApplication::translate("FileCommands", "quorvane-cli: %1 %2")
                       .arg(line, CliArguments::usage("convert-syx")));
    return kExitUsage;
}

// Why no file can be made in the output's folder.
QString folderProblem(const QFileInfo &out)
{
    const QFileInfo folder(out.absolutePath());
    //: Why a file cannot be written, after "Cannot write "song.mid": "; %1 a folder in quotes
    if (!folder.exists())
        return QCoreApplication::translate("FileCommands", "there is no folder %1")
            .arg(Console::quoted(out.path()));
    if (!folder.isDir())
        return QCoreApplication::translate("FileCommands", "%1 is not a folder")
            .arg(Console::quoted(out.path()));
    return QCoreApplication::translate("FileCommands", "the folder cannot be written to");
}

// The line for an output file that could not be written.
QString cannotWrite(const QString &path, const QString &reason)
{
    //: %1 the file's name in quotes, %2 why ("the disk is full")
    return QCoreApplication::translate("FileCommands", "Cannot write %1: %2.")
        .arg(Console::quoted(path), reason);
}

// Dotted bytes from the most significant down.
QString dotted(const QVariant &value, int bytes)
{
    if (!value.isValid())
        return QString();
    const quint32 v = value.toUInt();
    QStringList parts;
    for (int i = 0; i < bytes; ++i)
        parts << QString::number((v >> (24 - 8 * i)) & 0xFF);
    return parts.join(QLatin1Char('.'));
}

// What the new file's mode should be: that of the file it replaces, else what the user's
// umask gives a new file.
mode_t outputMode(const QByteArray &path)
{
    struct stat info;
    if (::stat(path.constData(), &info) == 0)
        return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The reason of the last failed system call, as the system words it.
QString writeProblem()
{
    if (errno == EFBIG || errno == ENOSPC || errno == EDQUOT)
        return QCoreApplication::translate("FileCommands", "the disk is full");
    return QString::fromLocal8Bit(std::strerror(errno)).toLower();
}

} // namespace

int FileCommands::info(const CliArguments &args)
{
    const QString path = args.arguments.at(0);
    QByteArray records;
    const LibraryProblem problem = InputFile::libraryProblem(path, &records);
    if (problem != LibraryProblem::None)
        return fail(Console::libraryProblem(LibraryProblemText::loadError(), path, problem));

    if (!Interruption::claimResult())
        return kExitInterrupted;
    const QHash<ParamId, QVariant> values = LibraryFile::decodeRecords(records);
    const auto text = [&values](ParamId id) { return DisplayText::printable(values.value(id).toString()); };
    // Fields that scripts read: the same in every language.
    Console::out(QStringLiteral("format: ") + dotted(values.value(kFileFormatVersion), 4));
    Console::out(QStringLiteral("device: ") + text(kDeviceName));
    Console::out(QStringLiteral("protocol: ") + dotted(values.value(kProtocolVersion), 3));
    Console::out(QStringLiteral("name: ") +
                 DisplayText::printable(Console::withoutPadding(values.value(kPerformanceName).toString())));
    Console::out(QStringLiteral("date: ") + text(kPerformanceDataAcquisitionDate));
    Console::out(
        QStringLiteral("bulk-bytes: %1").arg(values.value(kPerformanceEditBufferData).toString().size()));
    return kExitSuccess;
}

int FileCommands::convertSyx(const CliArguments &args)
{
    const QString inPath = args.arguments.at(0);
    const QString outPath = args.arguments.at(1);
    const bool fromInput = inPath == QLatin1String("-");

    QFile in;
    QString reason;
    if (fromInput) {
        if (!in.open(stdin, QIODevice::ReadOnly))
            return fail(tr("Cannot read standard input."));
    } else if (!InputFile::open(inPath, std::numeric_limits<qint64>::max(), &in, &reason)) {
        //: %1 the file's name in quotes, %2 why ("no such file")
        return fail(tr("Cannot read %1: %2.").arg(Console::quoted(inPath), reason));
    }
    if (outPath.isEmpty())
        return usage(tr("The output file name is empty."));
    // Writing the output would replace the capture being read.
    struct stat inInfo, outInfo;
    if (::fstat(in.handle(), &inInfo) == 0 && ::stat(QFile::encodeName(outPath).constData(), &outInfo) == 0 &&
        inInfo.st_dev == outInfo.st_dev && inInfo.st_ino == outInfo.st_ino)
        return usage(tr("The output is the same file as the input."));

    SyxSongReader reader(args.songNumber);
    switch (reader.read(in)) {
    case SyxSongReader::Outcome::Complete:
        break;
    case SyxSongReader::Outcome::NotFound:
        if (args.songNumber >= 0)
            return fail(tr("No song data found for song %1.").arg(args.songNumber));
        return fail(tr("No song data found."));
    case SyxSongReader::Outcome::Incomplete:
        return fail(tr("The song data is incomplete."));
    case SyxSongReader::Outcome::ReadError:
        if (fromInput)
            return fail(tr("Cannot read standard input."));
        return fail(tr("Cannot read %1.").arg(Console::quoted(inPath)));
    case SyxSongReader::Outcome::Interrupted:
        return kExitInterrupted;
    }
    in.close();

    // Converted in memory first: a song the converter cannot read is told apart from a
    // file that cannot be written.
    const QByteArray &song = reader.songData();
    QByteArray smf;
    if (SongSmfConverter::convert(song.constData(), song.size(), &smf) != 0)
        return fail(ModelParameters::resultMessage(kResultSongUnusable));

    // Written next to the output and renamed onto it, so a failure leaves no partial file and
    // an earlier file stays as it was.
    const QFileInfo out(outPath);
    QTemporaryFile temporary(out.absolutePath() + QStringLiteral("/.") + out.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return fail(cannotWrite(outPath, folderProblem(out)));
    if (temporary.write(smf) != smf.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return fail(cannotWrite(outPath, writeProblem()));
    temporary.close();
    // Interrupted before the output took its name: nothing of it stays.
    if (!Interruption::claimResult())
        return kExitInterrupted;
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(out.absoluteFilePath());
    if (::chmod(from.constData(), outputMode(to)) != 0 || std::rename(from.constData(), to.constData()) != 0)
        return fail(cannotWrite(outPath, writeProblem()));
    temporary.setAutoRemove(false);
    return kExitSuccess;
}
