#include "model/LibraryFile.h"

#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "protocol/ModelMidiDataAnalyzer.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameSize = 16;
constexpr quint32 kCatalogSize = 16;
constexpr quint32 kEntryBlockOffset = 80;
constexpr quint32 kDataBlockOffset = 108;
constexpr quint32 kEntryBlockSize = 20;
constexpr quint32 kEntrySize = 8;
constexpr quint32 kDataChunkOffset = 12;
constexpr quint32 kDataBlockConstant = 16;

// Reads never take more than this at once, so a length field alone decides no allocation.
constexpr int kReadChunk = 64 * 1024;

QByteArray padded(const char *text)
{
    QByteArray bytes(text);
    bytes.append(QByteArray(kNameSize - bytes.size(), '\0'));
    return bytes;
}

QByteArray bigEndian(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray formatName()
{
    return padded("KORVEL-QBNK");
}

QByteArray formatVersion()
{
    return padded("4.0.1");
}

// A header line: a 32-bit number followed by twelve 0xFF.
QByteArray headerLine(quint32 value)
{
    return bigEndian(value) + QByteArray(12, char(0xFF));
}

// Reads up to length bytes in pieces; false unless all of them arrive.
bool readChunked(QIODevice &device, qint64 length, QByteArray *out)
{
    out->clear();
    while (out->size() < length) {
        const int chunk = int(qMin<qint64>(kReadChunk, length - out->size()));
        const QByteArray piece = device.read(chunk);
        if (piece.size() != chunk)
            return false;
        out->append(piece);
    }
    return true;
}

// Reads and checks the big-endian container fields in order; the first failure sticks.
class ContainerReader
{
public:
    explicit ContainerReader(QIODevice &device) : m_device(device) {}

    bool ok() const { return m_ok; }

    void expect(const QByteArray &bytes)
    {
        if (m_ok)
            m_ok = m_device.read(bytes.size()) == bytes;
    }
    quint32 number()
    {
        char bytes[4];
        if (m_ok)
            m_ok = m_device.read(bytes, 4) == 4;
        return m_ok ? qFromBigEndian<quint32>(bytes) : 0;
    }
    void seek(qint64 position)
    {
        // Past the end there is nothing to read; some devices would not even seek there.
        if (m_ok && !m_device.isSequential() && position > m_device.size())
            m_ok = false;
        if (m_ok)
            m_ok = m_device.seek(position);
    }

private:
    QIODevice &m_device;
    bool m_ok = true;
};

// Whether the records fill the data exactly: every head complete, no size negative or
// running past the end.
bool recordsWellFormed(const QByteArray &records)
{
    QDataStream stream(records);
    LibraryFile::prepareStream(stream);
    LibraryFile::Record record;
    while (!stream.atEnd()) {
        if (!LibraryFile::readRecord(stream, &record))
            return false;
    }
    return true;
}

// Whether the records carry a performance: its data, name and date, each at least once.
// wholeData tells whether the data the load would take (the last of its records) is empty or
// a performance the program could send as it is.
bool holdsPerformance(const QByteArray &records, bool *wholeData)
{
    bool data = false, name = false, date = false;
    QByteArray bytes;
    QDataStream stream(records);
    LibraryFile::prepareStream(stream);
    LibraryFile::Record record;
    while (LibraryFile::readRecord(stream, &record)) {
        if (record.id == kPerformanceEditBufferData) {
            data = true;
            bytes = record.payload;
        }
        name = name || record.id == kPerformanceName;
        date = date || record.id == kPerformanceDataAcquisitionDate;
    }
    *wholeData = bytes.isEmpty() || ModelMidiDataAnalyzer::isSendablePerformance(
                                        reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
    return data && name && date;
}

bool isIntegerId(ParamId id)
{
    return id <= kGeneralEditFlagForApp || id == kFileFormatVersion || id == kProtocolVersion;
}

bool isStringId(ParamId id)
{
    return id == kDeviceName || id == kPerformanceName || id == kPerformanceDataAcquisitionDate ||
           id == kPerformanceEditBufferData;
}

} // namespace

bool LibraryFile::read(QIODevice &device, QByteArray *records, LibraryProblem *problem)
{
    records->clear();
    if (problem)
        *problem = LibraryProblem::Damaged;
    // The size first: a huge file is refused without reading or allocating anything for it.
    if (!device.isSequential() && device.size() > kMaxFileBytes)
        return false;
    ContainerReader in(device);
    in.seek(0);
    in.expect(formatName());
    in.expect(formatVersion());
    in.expect(headerLine(kCatalogSize));
    in.expect(headerLine(0));
    in.expect("EBLK");
    const quint32 entryBlockOffset = in.number();
    in.expect("DBLK");
    const quint32 dataBlockOffset = in.number();

    in.seek(entryBlockOffset);
    in.expect("EBLK");
    const quint32 entryBlockSize = in.number();
    const qint32 entryCount = qint32(in.number());
    // A library without an entry holds no performance.
    if (!in.ok() || entryCount <= 0)
        return false;

    in.expect("Entr");
    const quint32 entrySize = in.number();
    const quint32 length = in.number();
    const quint32 dataOffset = in.number();
    // Only this layout of the entry block is understood; checked before any data is read.
    if (!in.ok() || entryBlockSize != kEntryBlockSize || entrySize != kEntrySize)
        return false;

    in.seek(qint64(dataBlockOffset) + dataOffset);
    in.expect("Data");
    const quint32 chunkLength = in.number();
    if (!in.ok() || chunkLength != length || length < 1 || length > quint32(kMaxFileBytes))
        return false;
    // A length beyond what the file still holds fails before anything is allocated for it.
    if (!device.isSequential() && qint64(length) > device.size() - device.pos())
        return false;
    QByteArray data;
    bool wholeData = false;
    if (!readChunked(device, length, &data) || !recordsWellFormed(data) ||
        !holdsPerformance(data, &wholeData))
        return false;
    if (!wholeData) {
        if (problem)
            *problem = LibraryProblem::DamagedPerformance;
        return false;
    }
    if (problem)
        *problem = LibraryProblem::None;
    *records = data;
    return true;
}

bool LibraryFile::hasSuffix(const QString &fileName)
{
    return fileName.endsWith(QLatin1Char('.') + QLatin1String(kSuffix), Qt::CaseInsensitive);
}

LibraryFile::NameProblem LibraryFile::nameProblem(const QString &fileName)
{
    if (fileName.isEmpty())
        return NameProblem::Empty;
    // ".QLB", " .x.QLB": nothing before the suffix, or a hidden file.
    if (fileName.trimmed().startsWith(QLatin1Char('.')))
        return NameProblem::NoBaseName;
    if (ModelMemAPI::hasInvalidNameChars(fileName))
        return NameProblem::InvalidCharacters;
    if (!hasSuffix(fileName))
        return NameProblem::WrongSuffix;
    if (fileName.toUtf8().size() > kMaxNameBytes)
        return NameProblem::TooLong;
    return NameProblem::None;
}

namespace {

// Whether a save can make a file in folder: it writes a temporary file there and renames it.
LibraryProblem folderProblem(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat info;
    if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return LibraryProblem::FolderNotFound;
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return LibraryProblem::FolderNotWritable;
    return LibraryProblem::None;
}

} // namespace

LibraryProblem LibraryFile::saveProblem(const QString &folder, const QString &fileName, bool hasPerformance,
                                        Existing existing)
{
    // The name first: one that leads into another folder is never looked up there.
    if (nameProblem(fileName) != NameProblem::None)
        return LibraryProblem::InvalidName;
    const QFileInfo file(QDir(folder), fileName);
    const QByteArray name = QFile::encodeName(file.filePath());
    struct stat info;
    LibraryProblem problem = LibraryProblem::None;
    if (::lstat(name.constData(), &info) != 0) {
        problem = folderProblem(file.absolutePath());
    } else if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0) {
        // A link is followed to an existing file only.
        problem = LibraryProblem::BrokenLink;
    } else if (!S_ISREG(info.st_mode)) {
        // A folder or FIFO of that name is nothing to replace (a link counts as its target).
        problem = LibraryProblem::NotAFile;
    } else if (existing == Existing::Keep) {
        problem = LibraryProblem::Exists;
    } else {
        // The save replaces the file a link leads to, so that file's name and folder decide.
        const QFileInfo target(file.canonicalFilePath());
        if (!hasSuffix(target.fileName()))
            problem = LibraryProblem::InvalidName;
        else if (::access(name.constData(), W_OK) != 0)
            problem = LibraryProblem::NotWritable;
        else
            problem = folderProblem(target.absolutePath());
    }
    if (problem == LibraryProblem::None && !hasPerformance)
        problem = LibraryProblem::NoPerformance;
    return problem;
}

bool LibraryFile::write(QIODevice &device, const QByteArray &records)
{
    if (records.isEmpty())
        return false;
    const quint32 length = quint32(records.size());
    QByteArray head;
    head.reserve(kContainerSize);
    head += formatName();
    head += formatVersion();
    head += headerLine(kCatalogSize);
    head += headerLine(0);
    head += "EBLK" + bigEndian(kEntryBlockOffset) + "DBLK" + bigEndian(kDataBlockOffset);
    head += "EBLK" + bigEndian(kEntryBlockSize) + bigEndian(1);
    head += "Entr" + bigEndian(kEntrySize) + bigEndian(length) + bigEndian(kDataChunkOffset);
    head += "DBLK" + bigEndian(kDataBlockConstant) + bigEndian(1);
    head += "Data" + bigEndian(length);
    Q_ASSERT(head.size() == kContainerSize);
    return device.write(head) == head.size() && device.write(records) == records.size();
}

QHash<ParamId, QVariant> LibraryFile::decodeRecords(const QByteArray &records)
{
    QHash<ParamId, QVariant> values;
    QDataStream stream(records);
    prepareStream(stream);
    Record record;
    while (readRecord(stream, &record)) {
        if (isIntegerId(record.id) && record.payload.size() == 4)
            values.insert(record.id, qFromLittleEndian<qint32>(record.payload.constData()));
        else if (isStringId(record.id))
            values.insert(record.id, recordText(record.id, record.payload));
    }
    return values;
}

void LibraryFile::prepareStream(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_5_6);
    stream.setByteOrder(QDataStream::LittleEndian);
}

bool LibraryFile::readRecord(QDataStream &stream, Record *record)
{
    if (stream.atEnd() || stream.status() != QDataStream::Ok)
        return false;
    qint32 id = 0;
    qint32 size = 0;
    stream >> id >> size;
    if (stream.status() != QDataStream::Ok || size < 0)
        return false;
    const QIODevice *device = stream.device();
    if (device && !device->isSequential() && size > device->bytesAvailable())
        return false;
    record->id = ParamId(id);
    record->payload.clear();
    while (record->payload.size() < size) {
        const int chunk = qMin(kReadChunk, size - record->payload.size());
        const int offset = record->payload.size();
        record->payload.resize(offset + chunk);
        if (stream.readRawData(record->payload.data() + offset, chunk) != chunk)
            return false;
    }
    return true;
}

QString LibraryFile::recordText(ParamId id, const QByteArray &payload)
{
    if (id == kPerformanceEditBufferData)
        return QString::fromLatin1(payload.constData(), payload.size()); // zero bytes included
    const int zero = payload.indexOf('\0');
    return QString::fromUtf8(payload.constData(), zero < 0 ? payload.size() : zero);
}

QByteArray LibraryFile::textPayload(ParamId id, const QString &text)
{
    return id == kPerformanceEditBufferData ? text.toLatin1() : text.toUtf8();
}
