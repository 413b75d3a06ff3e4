#include "cli/FileCommands.h"

#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "cli/SyxSongReader.h"
#include "model/LibraryFile.h"
#include "model/ParamIds.h"
#include "songsmf/SongSmfConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

int fail(const QString &line)
{
    Console::error(line);
    return kExitFailure;
}

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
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

} // namespace

int FileCommands::info(const CliArguments &args)
{
    QFileInfo file(args.arguments.at(0));
    if (file.isSymLink())
        file = QFileInfo(file.symLinkTarget());
    if (!file.isFile() || !file.isReadable() ||
        file.suffix().compare(QLatin1String(LibraryFile::kSuffix), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("File load error."));
    QFile device(file.filePath());
    QByteArray records;
    if (!device.open(QIODevice::ReadOnly) || !LibraryFile::read(device, &records))
        return fail(QStringLiteral("File load error."));

    const QHash<ParamId, QVariant> values = LibraryFile::decodeRecords(records);
    Console::out(QStringLiteral("format: ") + dotted(values.value(kFileFormatVersion), 4));
    Console::out(QStringLiteral("device: ") + values.value(kDeviceName).toString());
    Console::out(QStringLiteral("protocol: ") + dotted(values.value(kProtocolVersion), 3));
    Console::out(QStringLiteral("name: ") + values.value(kPerformanceName).toString());
    Console::out(QStringLiteral("date: ") + values.value(kPerformanceDataAcquisitionDate).toString());
    Console::out(
        QStringLiteral("bulk-bytes: %1").arg(values.value(kPerformanceEditBufferData).toString().size()));
    return kExitSuccess;
}

int FileCommands::convertSyx(const CliArguments &args)
{
    const QString inPath = args.arguments.at(0);
    const QString outPath = args.arguments.at(1);

    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1.").arg(quoted(inPath)));
    SyxSongReader reader(args.songNumber);
    switch (reader.read(in)) {
    case SyxSongReader::Outcome::Complete:
        break;
    case SyxSongReader::Outcome::NotFound:
        if (args.songNumber >= 0)
            return fail(QStringLiteral("No song data found for song %1.").arg(args.songNumber));
        return fail(QStringLiteral("No song data found."));
    case SyxSongReader::Outcome::Incomplete:
        return fail(QStringLiteral("The song data is incomplete."));
    case SyxSongReader::Outcome::ReadError:
        return fail(QStringLiteral("Cannot read %1.").arg(quoted(inPath)));
    }
    in.close();

    // Written next to the output and renamed onto it, so a failure leaves no partial file and
    // an earlier file stays as it was.
    const QFileInfo out(outPath);
    QTemporaryFile temporary(out.absolutePath() + QStringLiteral("/.") + out.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return fail(QStringLiteral("Cannot write %1.").arg(quoted(outPath)));
    temporary.close();
    const QByteArray &data = reader.songData();
    if (SongSmfConverter::convert(data.constData(), data.size(), temporary.fileName()) != 0)
        return fail(QStringLiteral("Song import error."));
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(out.absoluteFilePath());
    if (::chmod(from.constData(), outputMode(to)) != 0 || std::rename(from.constData(), to.constData()) != 0)
        return fail(QStringLiteral("Cannot write %1.").arg(quoted(outPath)));
    temporary.setAutoRemove(false);
    return kExitSuccess;
}
