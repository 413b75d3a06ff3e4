#pragma once

#include "memapi/IMemAPI.h"
#include "model/LibraryProblem.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

class QDataStream;
class QIODevice;

// The library file container ("KORVEL-QBNK" 4.0.1) around the parameter records of one
// performance: a 64-byte header, a catalog, an entry block and a data block.
class LibraryFile
{
public:
    static constexpr const char *kSuffix = "QLB";
    // The largest file any reader takes, checked before anything is read: a library holds one
    // performance of at most 320 KiB with its name, date and instrument, so this leaves room
    // to spare.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    // The longest name a save creates and later replaces, in UTF-8 bytes: 255, less what the
    // safe save adds for its temporary file beside it.
    static constexpr int kMaxNameBytes = 255 - 7;

    // Why a name cannot be a library file's name, the one rule for the window and the tool.
    enum class NameProblem {
        None,
        Empty,
        // Nothing before the suffix, or a name that starts with a dot (a hidden file).
        NoBaseName,
        // A separator or a character other systems refuse (ModelMemAPI::hasInvalidNameChars).
        InvalidCharacters,
        WrongSuffix,
        TooLong,
    };
    // fileName is the name alone, suffix included.
    static NameProblem nameProblem(const QString &fileName);
    // Whether the name ends in "." and the suffix, in any case.
    static bool hasSuffix(const QString &fileName);
    // Whether a save may take the place of a file that is there already.
    enum class Existing {
        // It replaces the file (the file page asks first; the tool with --overwrite).
        Replace,
        // It refuses it: the save creates its file and fails when the name is taken.
        Keep,
    };
    // Why a performance cannot be saved as fileName (the name alone, as the user gave it) in
    // folder, the one check before a save for the file page, the model and the tool: the name
    // rule; what is already there, which must be a regular file the user may write, with a
    // library file name, or a link to one; the folder, which must take the new file the save
    // writes beside it; and a performance to write. A file that is there is refused only when
    // existing is Keep (Exists). Callers that cannot know yet whether there will be a
    // performance (the save fetches it first, or a command receives it first) leave
    // hasPerformance true; the model checks again when it writes.
    static LibraryProblem saveProblem(const QString &folder, const QString &fileName,
                                      bool hasPerformance = true, Existing existing = Existing::Replace);
    // Parameters whose flags carry this bit never travel in a library file.
    static constexpr qint32 kFlagMask = 0x400;
    // Bytes before the records; a file is kContainerSize + its records long.
    static constexpr int kContainerSize = 128;

    // Reads the container from the device's start. False on any mismatch or short read, for
    // a device larger than kMaxFileBytes (before anything is read), and for a file without a
    // performance: its records must include the performance data, its name and its date, as
    // every file this program writes does. The performance data is either empty (as early
    // versions saved before anything was received) or whole: bulk dumps with right checksums
    // from a header to a footer. problem, when given, tells a damaged container
    // (LibraryProblem::Damaged) from a damaged performance in a whole one.
    static bool read(QIODevice &device, QByteArray *records, LibraryProblem *problem = nullptr);
    // Writes the container around records (at least one byte). False on a short write.
    static bool write(QIODevice &device, const QByteArray &records);
    // The values the records carry, by parameter id, without applying them: integers as int,
    // strings as QString (the performance bulk as Latin-1, the others as UTF-8).
    static QHash<ParamId, QVariant> decodeRecords(const QByteArray &records);

    // Sets up a stream for parameter records: Qt 5.6 format, little-endian.
    static void prepareStream(QDataStream &stream);

    struct Record
    {
        ParamId id = 0;
        QByteArray payload;
    };
    // Reads the next record. False when the stream holds no complete record any more (at its
    // end, or a head or payload cut short, or a negative size); nothing of it is used then.
    static bool readRecord(QDataStream &stream, Record *record);
    // The text of a string record: the performance bulk byte for byte, other texts as UTF-8
    // up to the first zero byte.
    static QString recordText(ParamId id, const QByteArray &payload);
    static QByteArray textPayload(ParamId id, const QString &text);
};
