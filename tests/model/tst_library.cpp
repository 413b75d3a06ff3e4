/*
 * Exercises the library file that ModelMemAPI saves and loads: a fixed container followed by id,
 * length and value records, checked by LibraryFile on reading and written through
 * ExclusiveSaveFile. Files are built byte by byte with the LibraryFixtures helpers, then patched
 * or cut, and each load must either apply its values or leave the model, its edit flags and the
 * LoadListener's result as they were. Saving is checked against the name rules, whatever already
 * sits at the target path and failing writes. With a VirtualInstrumentDriver online, saving and
 * loading are also checked against fetching the performance first and sending it after a load.
 * init() gives each test cleared settings and an empty folder.
 */
#include "desktop/ProgramIdentity.h"
#include "instrument/DemoPerformance.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentConfig.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/ExclusiveSaveFile.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblem.h"
#include "model/LibraryProblemText.h"
#include "model/ModelMemAPI.h"
#include "model/ModelMemAPIAssistant.h"
#include "model/ResultCodes.h"
#include "protocol/InstrumentProtocol.h"
#include "protocol/ModelCommunicationManager.h"
#include "protocol/PerformanceBulkPreparation.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LibraryFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace LibraryFixtures;

// Registers itself with the model on construction and removes itself on destruction, so it must
// not outlive the model; results keeps each code passed to libraryFileLoaded, and the tests expect
// one per load.
class LoadListener : public ModelMemAPIAssistant
{
public:
    explicit LoadListener(ModelMemAPI *model) : ModelMemAPIAssistant(model) { model->addAssistant(this); }
    ~LoadListener() { model()->removeAssistant(this); }
    QList<int> results;
    void libraryFileLoaded(int result) override { results << result; }
};

// Completes registration before returning, so the model is usable from any thread as soon as it is
// made.
std::unique_ptr<ModelMemAPI> makeModel(std::unique_ptr<IUsbBulkDriver> driver = nullptr)
{
    auto model = std::make_unique<ModelMemAPI>(std::move(driver));
    model->completeRegistration();
    return model;
}

// Each byte value 0 to 255 once, in order, as content that text() and the file must keep exactly.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// A performance whose bytes run from 0 to 0xF7: zero bytes, data bytes and the status bytes
// above Latin-1's ASCII half all pass through the file's text records.
QByteArray wholePerformance()
{
    return buildPerformance("Every Byte", 4, 127);
}

// Bytes as the text the model keeps a performance in, zero bytes included.
QString text(const QByteArray &bytes)
{
    // Latin-1 maps each byte to the character of the same code, so toLatin1 gives the bytes back
    // unchanged, zero and high bytes included.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// Four bytes, most significant first, the order the container's lengths and offsets use.
QByteArray bigEndian(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// True only if the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Empty on an open failure, the same as for an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the records out of a library file and decodes them; any failure gives an empty hash, so
// value() then returns an invalid QVariant.
QHash<ParamId, QVariant> fileValues(const QString &path)
{
    QFile file(path);
    QByteArray records;
    if (!file.open(QIODevice::ReadOnly) || !LibraryFile::read(file, &records))
        return {};
    return LibraryFile::decodeRecords(records);
}

// The performance as an instrument takes it in after the program readied it for sending.
QByteArray preparedForSending(QByteArray bytes, quint32 protocol)
{
    // bytes is taken by value, so the preparation works on this copy and leaves the caller's array
    // as it was.
    PerformanceBulkPreparation::prepare(reinterpret_cast<quint8 *>(bytes.data()), bytes.size(), kModelId,
                                        protocol, kPerformanceHeaderAddress.mid,
                                        kPerformanceHeaderAddress.low);
    return bytes;
}

} // namespace

class TestLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTripKeepsEveryByte();
    void containerLayout();
    void saveWithoutPerformanceIsRefused();
    void earlierEmptyLibraryStillLoads();
    void nameRule_data();
    void nameRule();
    void suffixRules_data();
    void suffixRules();
    void loadFailures_data();
    void loadFailures();
    void libraryWithoutPerformanceIsRefused_data();
    void libraryWithoutPerformanceIsRefused();
    void oversizedLibraryIsRefusedUnread();
    void versionsOfTheFile_data();
    void versionsOfTheFile();
    void recordsSkipped();
    void decodeWithoutModel();
    void failedWriteKeepsEarlierFile();
    void saveRefusals();
    void saveTargets_data();
    void saveTargets();
    void linksLeadToTheirTarget();
    void keepingSaveNeverReplaces();

    void saveFetchesFromInstrument_data();
    void saveFetchesFromInstrument();
    void failedFetchKeepsTheFile();
    void damagedPerformanceIsRefused_data();
    void damagedPerformanceIsRefused();
    void loadSendsToNamedInstrument_data();
    void loadSendsToNamedInstrument();

private:
    // Every file lives in the environment's folder, which init() empties before each test.
    QString path(const QString &name) const { return m_environment.filePath(name); }
    std::unique_ptr<ModelMemAPI> onlineModel(VirtualInstrumentDriver **driver, const QByteArray &performance,
                                             qint64 rate = VirtualInstrumentConfig().rate);

    // Shared by all tests; set up once in initTestCase.
    TestEnvironment m_environment;
};

void TestLibrary::initTestCase()
{
    // A failed setup stops the run, since no test would have a folder.
    QVERIFY(m_environment.setUp());
}

// Runs before each test: clears the program's stored settings and removes the folder's files,
// hidden and system ones included, so no test sees another's files or choices.
void TestLibrary::init()
{
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    settings.clear();
    settings.sync();
    for (const QFileInfo &entry :
         QDir(m_environment.path()).entryInfoList(QDir::Files | QDir::System | QDir::Hidden))
        QFile::remove(entry.filePath());
}

// A save and then a load into a new model keep the performance byte for byte together with name,
// date and protocol, and both leave the edit flags cleared.
void TestLibrary::roundTripKeepsEveryByte()
{
    const QString name = QStringLiteral("Grüße \u266B");
    const QString date = QStringLiteral("2024/05/01 10:00");
    {
        auto source = makeModel();
        source->setStrCurrent(kPerformanceEditBufferData, text(wholePerformance()));
        source->setStrCurrent(kPerformanceName, name);
        source->setStrCurrent(kPerformanceDataAcquisitionDate, date);
        source->setIntCurrent(kProtocolVersion, 0x01020000);
        source->setIntCurrent(kPerformanceDataEditFlag, 1);
        QVERIFY(source->saveLibrary(path(QStringLiteral("all.QLB"))));
        // Saved: the performance is no longer marked as changed.
        QCOMPARE(source->performanceDataEditFlag(), 0);
        QCOMPARE(source->generalEditFlagForApp(), 0);
    }

    auto target = makeModel();
    LoadListener listener(target.get());
    // Marked as changed before loading, so the checks below prove the load clears the mark.
    target->setIntCurrent(kPerformanceDataEditFlag, 1);
    QVERIFY(target->loadLibrary(path(QStringLiteral("all.QLB"))));
    QCOMPARE(target->getStrCurrent(kPerformanceEditBufferData).toLatin1(), wholePerformance());
    QCOMPARE(target->getStrCurrent(kPerformanceName), name);
    QCOMPARE(target->getStrCurrent(kPerformanceDataAcquisitionDate), date);
    QCOMPARE(target->getIntCurrent(kProtocolVersion), 0x01020000);
    QCOMPARE(target->getStrCurrent(kDeviceName), QStringLiteral("No Assign"));
    // A loaded file is unchanged, and the loaded values do not mark it again.
    QCOMPARE(target->performanceDataEditFlag(), 0);
    QCOMPARE(target->generalEditFlagForApp(), 0);
    QCOMPARE(target->lastFileResult(), int(kFileNoMessage));
    QCOMPARE(listener.results, QList<int>{kFileNoMessage});
}

// The file starts with kContainerSize fixed bytes: a format name and version, a catalog, and an
// entry block and a data block whose length fields hold the length of the records that follow;
// expected rebuilds this field by field with big-endian numbers.
void TestLibrary::containerLayout()
{
    auto model = makeModel();
    model->setStrCurrent(kPerformanceEditBufferData, text(allBytes()));
    QVERIFY(model->saveLibrary(path(QStringLiteral("layout.QLB"))));
    const QByteArray file = readFile(path(QStringLiteral("layout.QLB")));
    QVERIFY(file.size() > LibraryFile::kContainerSize);
    // length is what follows the container, the records, and it appears in the header twice.
    const quint32 length = quint32(file.size() - LibraryFile::kContainerSize);

    const QByteArray ff(12, char(0xFF));
    const QByteArray expected = QByteArray("KORVEL-QBNK\0\0\0\0\0", 16) + QByteArray("4.0.1", 5) +
                                QByteArray(11, '\0') + bigEndian(16) + ff + bigEndian(0) + ff + "EBLK" +
                                bigEndian(80) + "DBLK" + bigEndian(108) + "EBLK" + bigEndian(20) +
                                bigEndian(1) + "Entr" + bigEndian(8) + bigEndian(length) + bigEndian(12) +
                                "DBLK" + bigEndian(16) + bigEndian(1) + "Data" + bigEndian(length);
    // Compared as hex so that a mismatch shows where it is.
    QCOMPARE(file.left(LibraryFile::kContainerSize).toHex(), expected.toHex());

    // Ids 0 to 8 never reach a file; integers and strings of the file do.
    const QHash<ParamId, QVariant> values = LibraryFile::decodeRecords(file.mid(LibraryFile::kContainerSize));
    QList<ParamId> ids = values.keys();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<ParamId>{1000, 1001, 1002, 1003, 1004, 1005}));
    // The version written is the one versionsOfTheFile treats as current.
    QCOMPARE(values.value(kFileFormatVersion).toInt(), 0x01000000);
}

void TestLibrary::saveWithoutPerformanceIsRefused()
{
    // Nothing received or loaded: the file that is there stays, and no new one appears.
    const QString existing = path(QStringLiteral("existing.QLB"));
    const QByteArray earlier = container(namedRecords("Earlier"));
    QVERIFY(writeFile(existing, earlier));
    auto model = makeModel();
    model->setIntCurrent(kGeneralEditFlagForApp, 1);
    for (const QString &name : {QStringLiteral("existing.QLB"), QStringLiteral("new.QLB")}) {
        LibraryProblem problem = LibraryProblem::None;
        QVERIFY(!model->saveLibrary(path(name), &problem));
        QCOMPARE(problem, LibraryProblem::NoPerformance);
    }
    QCOMPARE(readFile(existing), earlier);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("new.QLB"))));
    QCOMPARE(model->generalEditFlagForApp(), 1); // still unsaved
}

void TestLibrary::earlierEmptyLibraryStillLoads()
{
    // What an earlier version wrote when it had no performance: the records are there, empty.
    const QByteArray records = intRecord(kFileFormatVersion, 0x01000000) + intRecord(kProtocolVersion, 0) +
                               record(kDeviceName, "No Assign") + record(kPerformanceName, "") +
                               record(kPerformanceDataAcquisitionDate, "") +
                               record(kPerformanceEditBufferData, "");
    const QByteArray file = container(records);
    // 128 container bytes, two 12-byte int records (an 8-byte header and a 4-byte value), the
    // 8-byte headers of the four string records, and the bytes of the device name, the only string
    // with content.
    QCOMPARE(file.size(), 128 + 2 * 12 + 4 * 8 + int(qstrlen("No Assign")));
    QVERIFY(writeFile(path(QStringLiteral("empty.QLB")), file));
    auto model = makeModel();
    // Records that are present but empty load and replace the performance given here, unlike
    // missing records, which libraryWithoutPerformanceIsRefused shows refused.
    LibraryFixtures::givePerformance(model.get(), "Before");
    QVERIFY(model->loadLibrary(path(QStringLiteral("empty.QLB"))));
    QVERIFY(model->getStrCurrent(kPerformanceEditBufferData).isEmpty());
    QVERIFY(model->getStrCurrent(kPerformanceName).isEmpty());
}

// Rows for LibraryFile::nameProblem: the suffix is .QLB in any case and must end the name,
// something other than spaces must come before the first dot, and a slash, a colon or a yen sign
// is refused. The length limit counts UTF-8 bytes: 244 letters plus .QLB make 248 and fit, 245
// plus 4 make 249 and do not, and 82 three-byte characters plus 4 make 250.
void TestLibrary::nameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("problem");
    const auto row = [](const char *tag, const QString &name, LibraryFile::NameProblem problem) {
        QTest::newRow(tag) << name << int(problem);
    };
    using P = LibraryFile::NameProblem;
    row("plain", QStringLiteral("Pad.QLB"), P::None);
    row("lower-case suffix", QStringLiteral("Pad.qlb"), P::None);
    row("two dots", QStringLiteral("Pad.v2.QLB"), P::None);
    row("empty", QString(), P::Empty);
    row("only the suffix", QStringLiteral(".QLB"), P::NoBaseName);
    row("hidden", QStringLiteral(".x.QLB"), P::NoBaseName);
    row("spaces, then a dot", QStringLiteral("   .x.QLB"), P::NoBaseName);
    row("slash", QStringLiteral("a/b.QLB"), P::InvalidCharacters);
    row("colon", QStringLiteral("a:b.QLB"), P::InvalidCharacters);
    row("yen sign", QStringLiteral("a\u00A5b.QLB"), P::InvalidCharacters);
    row("no suffix", QStringLiteral("Pad"), P::WrongSuffix);
    row("suffix then more", QStringLiteral("x.QLB.bak"), P::WrongSuffix);
    row("longest that fits", QString(244, QLatin1Char('a')) + QStringLiteral(".QLB"), P::None);
    row("one byte more", QString(245, QLatin1Char('a')) + QStringLiteral(".QLB"), P::TooLong);
    row("long in UTF-8", QString(82, QChar(0x30DC)) + QStringLiteral(".QLB"), P::TooLong);
}

void TestLibrary::nameRule()
{
    QFETCH(QString, name);
    QFETCH(int, problem);
    QCOMPARE(int(LibraryFile::nameProblem(name)), problem);
    // The model keeps the same rule: a name the rule refuses is never written.
    auto model = makeModel();
    LibraryFixtures::givePerformance(model.get());
    // An empty name or one with a slash would not name a file inside the folder, so for those only
    // the rule itself is checked.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return;
    QCOMPARE(model->saveLibrary(path(name)), problem == int(LibraryFile::NameProblem::None));
    QCOMPARE(QFileInfo::exists(path(name)), problem == int(LibraryFile::NameProblem::None));
}

void TestLibrary::suffixRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<bool>("loads");
    const auto row = [](const char *name, bool saves, bool loads) {
        QTest::newRow(name) << QString::fromUtf8(name) << saves << loads;
    };
    row("a.QLB", true, true);
    row("b.qlb", true, true);
    row("c.qLb", true, true);
    row("d.e.QLB", true, true);
    row("x.QLB.bak", false, false);
    row("QLB", false, false);
    row("f.QLBX", false, false);
    // Saving needs a name before the dot; loading only looks at the suffix.
    row(".QLB", false, true);
}

// A save under each name, then a correct file written under it and loaded: the performance name
// shows whether the load replaced the one given first, and the listener gets a failure code for a
// refused suffix.
void TestLibrary::suffixRules()
{
    QFETCH(QString, name);
    QFETCH(bool, saves);
    QFETCH(bool, loads);
    auto model = makeModel();
    LibraryFixtures::givePerformance(model.get(), "Suffix");
    QCOMPARE(model->saveLibrary(path(name)), saves);
    QCOMPARE(QFileInfo::exists(path(name)), saves);

    // A correct file under that name.
    QVERIFY(writeFile(path(name), container(namedRecords("Loaded"))));
    LoadListener listener(model.get());
    QCOMPARE(model->loadLibrary(path(name)), loads);
    QCOMPARE(model->getStrCurrent(kPerformanceName),
             loads ? QStringLiteral("Loaded") : QStringLiteral("Suffix"));
    QCOMPARE(listener.results, QList<int>{loads ? kFileNoMessage : kFileLoadFailed});
}

// Each row damages one part of a correct file: offsets below 128 fall in the container laid out as
// in containerLayout, and offsets from 128 fall in the records. Replacing bytes keeps the file's
// size, so only the rows with a cut change it.
void TestLibrary::loadFailures_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<bool>("alsoChunkLength"); // the same patch on the chunk's length field
    QTest::addColumn<int>("cut");              // bytes of the file kept, -1 for all

    // The true records length, for the rows that set a length field one off from it.
    const int recordsSize = namedRecords("Broken").size();
    const auto row = [](const char *name, int offset, const QByteArray &patch, bool alsoChunkLength = false,
                        int cut = -1) { QTest::newRow(name) << offset << patch << alsoChunkLength << cut; };
    row("format name", 0, "KORVEL-QBNX");
    row("format name padding", 11, " ");
    row("format version", 16, "4.0.2");
    row("catalog length", 32, bigEndian(24));
    row("header 0xFF", 40, QByteArray(1, '\0'));
    row("second header line", 48, bigEndian(1));
    row("catalog EBLK", 64, "EBLC");
    row("catalog DBLK", 72, "DBLC");
    row("entry block offset", 68, bigEndian(84));
    row("entry block offset past end", 68, bigEndian(0xFFFFFFF0));
    row("entry block tag", 80, "XBLK");
    row("entry block size", 84, bigEndian(24));
    row("entry tag", 92, "Entx");
    row("entry size", 96, bigEndian(12));
    row("data offset", 104, bigEndian(16));
    row("data offset past end", 104, bigEndian(0xFFFFFF00));
    row("data block offset", 76, bigEndian(112));
    row("data tag", 120, "data");
    row("chunk length differs", 124, bigEndian(recordsSize - 1));
    row("entry length differs", 100, bigEndian(recordsSize + 1));
    // Both length fields patched alike, so they agree with each other but not with the file.
    row("length beyond the file", 100, bigEndian(0x7FFFFFF0), true);
    row("length 4 GB", 100, bigEndian(0xFFFFFFFF), true);
    row("length 0", 100, bigEndian(0), true);
    // Lengths inside the records are little-endian, unlike the container's; 4 bytes past the first
    // record's id, its length is set to 5 here and to -4 in the next row.
    row("record past the data", 128 + 4, littleEndian(5));
    row("record size negative", 128 + 4, littleEndian(-4));
    // Cut rows: 0 bytes leave an empty file, 64 keep part of the container, 128 keep the container
    // alone, and the last row drops one byte of the records.
    row("empty file", 0, QByteArray(), false, 0);
    row("header only", 0, QByteArray(), false, 64);
    row("container only", 0, QByteArray(), false, 128);
    row("last byte missing", 0, QByteArray(), false, 128 + recordsSize - 1);
}

// Each damaged file must fail as a whole: the model keeps its name and edit flag and the listener
// gets a single failure code.
void TestLibrary::loadFailures()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, patch);
    QFETCH(bool, alsoChunkLength);
    QFETCH(int, cut);
    QByteArray file = container(namedRecords("Broken"));
    file.replace(offset, patch.size(), patch);
    if (alsoChunkLength)
        file.replace(124, patch.size(), patch);
    if (cut >= 0)
        file.truncate(cut);
    QVERIFY(writeFile(path(QStringLiteral("broken.QLB")), file));

    auto model = makeModel();
    model->setStrCurrent(kPerformanceName, QStringLiteral("Before"));
    model->setIntCurrent(kPerformanceDataEditFlag, 1);
    LoadListener listener(model.get());
    QVERIFY(!model->loadLibrary(path(QStringLiteral("broken.QLB"))));
    QCOMPARE(model->getStrCurrent(kPerformanceName), QStringLiteral("Before"));
    QCOMPARE(model->performanceDataEditFlag(), 1); // no hook ran
    QCOMPARE(listener.results, QList<int>{kFileLoadFailed});

    // The same from memory.
    QByteArray records = "left over";
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(!LibraryFile::read(buffer, &records));
    // A failed read empties the output array rather than leaving its old content.
    QVERIFY(records.isEmpty());
}

// Rows whose container is sound but which carry no whole performance: the entry count at offset 88
// set to zero or to a value negative as signed, records lacking the edit buffer or the name and
// date, or 64 KB of zero bytes, which read as records of id 0 and length 0.
void TestLibrary::libraryWithoutPerformanceIsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    const auto withCount = [](quint32 count) {
        QByteArray file = container(namedRecords("Nothing"));
        file.replace(88, 4, bigEndian(count));
        return file;
    };
    QTest::newRow("no entry") << withCount(0);
    QTest::newRow("entry count -1") << withCount(0xFFFFFFFFu);
    QTest::newRow("most negative entry count") << withCount(0x80000000u);
    QTest::newRow("only a name") << container(record(kPerformanceName, "Only A Name"));
    QTest::newRow("name and date, no data") << container(
        record(kPerformanceName, "No Data") + record(kPerformanceDataAcquisitionDate, "2024/05/01"));
    QTest::newRow("data without name and date")
        << container(record(kPerformanceEditBufferData, buildPerformance("Nameless", 2, 10)));
    QTest::newRow("zero records") << container(QByteArray(64 * 1024, '\0'));
}

// Such a file is reported as Damaged, and the performance given first, its name and both edit
// flags stay as they were set.
void TestLibrary::libraryWithoutPerformanceIsRefused()
{
    QFETCH(QByteArray, file);
    QVERIFY(writeFile(path(QStringLiteral("none.QLB")), file));
    auto model = makeModel();
    LoadListener listener(model.get());
    LibraryFixtures::givePerformance(model.get(), "Kept");
    model->setIntCurrent(kGeneralEditFlagForApp, 1);
    model->setIntCurrent(kPerformanceDataEditFlag, 1);
    LibraryProblem problem = LibraryProblem::None;
    QVERIFY(!model->loadLibrary(path(QStringLiteral("none.QLB")), &problem));
    QCOMPARE(problem, LibraryProblem::Damaged);
    QCOMPARE(listener.results, QList<int>{kFileLoadFailed});
    // The performance and the marks are as they were.
    QCOMPARE(model->getStrCurrent(kPerformanceName), QStringLiteral("Kept"));
    QCOMPARE(model->generalEditFlagForApp(), 1);
    QCOMPARE(model->performanceDataEditFlag(), 1);
}

namespace {

// A device that says it is huge and counts what is read from it.
class HugeDevice : public QIODevice
{
public:
    qint64 bytesRead = 0;
    // 2 shifted left by 30 is 2^31 bytes, 2 GB.
    qint64 size() const override { return qint64(2) << 30; }
    // Random access, so size() is taken as the device's full length.
    bool isSequential() const override { return false; }

protected:
    // Serves zeros in pieces of at most 4096 bytes and counts them, so any read at all shows in
    // bytesRead.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, 4096);
        memset(data, 0, size_t(n));
        bytesRead += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

} // namespace

void TestLibrary::oversizedLibraryIsRefusedUnread()
{
    // The bound is applied before anything is read or allocated.
    HugeDevice device;
    // Unbuffered, so QIODevice does not read ahead into a buffer of its own, which would count as
    // bytes read.
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QByteArray records;
    QVERIFY(!LibraryFile::read(device, &records));
    QCOMPARE(device.bytesRead, 0);

    // A 2 GB file (sparse) whose lengths agree with its size: refused as too large, unread.
    const QString huge = path(QStringLiteral("huge.QLB"));
    // 2^31 minus the 128-byte container is 2147483520; both length fields, at 100 and 124, are set
    // to it, so only the size is wrong.
    const qint64 length = (qint64(2) << 30) - LibraryFile::kContainerSize;
    QByteArray head = container(namedRecords("Huge")).left(LibraryFile::kContainerSize);
    head.replace(100, 4, bigEndian(quint32(length)));
    head.replace(124, 4, bigEndian(quint32(length)));
    QVERIFY(writeFile(huge, head));
    // resize makes the file that long without this process writing the gap.
    QVERIFY(QFile::resize(huge, LibraryFile::kContainerSize + length));
    auto model = makeModel();
    LibraryFixtures::givePerformance(model.get(), "Kept");
    LibraryProblem problem = LibraryProblem::None;
    QVERIFY(!model->loadLibrary(huge, &problem));
    QCOMPARE(problem, LibraryProblem::TooLarge);
    QCOMPARE(model->getStrCurrent(kPerformanceName), QStringLiteral("Kept"));
    QFile::remove(huge);

    // The largest library the program writes is well within the bound.
    QVERIFY(LibraryFile::kContainerSize + kMaxPerformanceBytes + 4096 < LibraryFile::kMaxFileBytes);
}

void TestLibrary::versionsOfTheFile_data()
{
    QTest::addColumn<qint32>("format");
    QTest::addColumn<qint32>("protocol");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("autoSync");
    QTest::newRow("current") << 0x01000000 << 0x01030000 << int(kFileNoMessage) << 1;
    QTest::newRow("revision ignored") << 0x01000005 << 0x01030000 << int(kFileNoMessage) << 1;
    QTest::newRow("newer minor") << 0x01000100 << 0x01030000 << int(kFileNewerVersion) << 0;
    QTest::newRow("newer major") << 0x02000000 << 0x01030000 << int(kFileNewerVersion) << 0;
    QTest::newRow("protocol 1.1") << 0x01000000 << 0x01010000 << int(kFileNoMessage) << 1;
    QTest::newRow("protocol unknown") << 0x01000000 << 0 << int(kFileNoMessage) << 1;
    QTest::newRow("protocol newer") << 0x01000000 << 0x01040000 << int(kFileNewerVersion) << 0;
    QTest::newRow("protocol 2.0") << 0x01000000 << 0x02000000 << int(kFileNewerVersion) << 0;
    QTest::newRow("protocol older") << 0x01000000 << 0x01000000 << int(kFileUnknownVersion) << 0;
    QTest::newRow("protocol 0.9") << 0x01000000 << 0x00090000 << int(kFileUnknownVersion) << 0;
    QTest::newRow("newer file, older protocol") << 0x01000100 << 0x01000000 << int(kFileUnknownVersion) << 0;
}

void TestLibrary::versionsOfTheFile()
{
    QFETCH(qint32, format);
    QFETCH(qint32, protocol);
    QFETCH(int, result);
    QFETCH(int, autoSync);
    QVERIFY(writeFile(path(QStringLiteral("v.QLB")), container(namedRecords("Versions", format, protocol))));
    auto model = makeModel();
    LoadListener listener(model.get());
    // The load succeeds for every version; the result code only reports.
    QVERIFY(model->loadLibrary(path(QStringLiteral("v.QLB"))));
    // The values are applied whatever the versions say.
    QCOMPARE(model->getStrCurrent(kPerformanceName), QStringLiteral("Versions"));
    QCOMPARE(model->getIntCurrent(kFileFormatVersion), format);
    QCOMPARE(model->lastFileResult(), result);
    QCOMPARE(model->getIntCurrent(kAutomaticSendReceive), autoSync);
    QCOMPARE(listener.results, QList<int>{result});
    // The instrument named in the file is absent: none is selected.
    QCOMPARE(model->getStrCurrent(kDeviceName), QStringLiteral("No Assign"));
}

// The automatic-send flag, the connection state, the communication result, the firmware version
// and the edit flags end at what the model sets, not at what their records say. A protocol record
// of the wrong length or an empty one is skipped and the later one applies, the name is cut at its
// zero byte, and the performance arrives whole.
void TestLibrary::recordsSkipped()
{
    const QByteArray records =
        intRecord(kAutomaticSendReceive, 0) + intRecord(kConnectionState, 2) +
        intRecord(kCommunicationResult, 0) + intRecord(kFirmwareVersion, 0x01020000) +
        intRecord(kGeneralEditFlag, 1) + intRecord(kPerformanceDataEditFlag, 1) +
        intRecord(kGeneralEditFlagForApp, 1) + record(4242, "unknown id") +
        record(kProtocolVersion, QByteArray(8, '\x01')) + record(kProtocolVersion, "") +
        intRecord(kFileFormatVersion, 0x01000001) + record(kPerformanceName, QByteArray("Cut\0here", 8)) +
        record(kPerformanceDataAcquisitionDate, "2024/05/01 10:00") +
        record(kPerformanceEditBufferData, wholePerformance()) + intRecord(kProtocolVersion, 0x01020000);
    QVERIFY(writeFile(path(QStringLiteral("skip.QLB")), container(records)));
    auto model = makeModel();
    QVERIFY(model->loadLibrary(path(QStringLiteral("skip.QLB"))));
    QCOMPARE(model->getIntCurrent(kAutomaticSendReceive), 1);
    QCOMPARE(model->connectionState(), 0);
    QCOMPARE(model->getIntCurrent(kCommunicationResult), 0x10005);
    QCOMPARE(model->getIntCurrent(kFirmwareVersion), 0);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 0);
    QCOMPARE(model->performanceDataEditFlag(), 0);
    QCOMPARE(model->generalEditFlagForApp(), 0);
    QCOMPARE(model->getIntCurrent(kFileFormatVersion), 0x01000001);
    QCOMPARE(model->getIntCurrent(kProtocolVersion), 0x01020000);
    QCOMPARE(model->getStrCurrent(kPerformanceName), QStringLiteral("Cut"));
    QCOMPARE(model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), wholePerformance());
}

// LibraryFile reads and decodes a file with no model: read returns the records exactly as built,
// and decodeRecords keeps the six known ids and drops id 77.
void TestLibrary::decodeWithoutModel()
{
    const QByteArray records = intRecord(kFileFormatVersion, 0x01000000) +
                               intRecord(kProtocolVersion, 0x01030000) + record(kDeviceName, "VESPERA") +
                               record(kPerformanceName, "Ümlaut") +
                               record(kPerformanceDataAcquisitionDate, "2024/05/01") +
                               record(kPerformanceEditBufferData, wholePerformance()) + record(77, "x");
    QBuffer buffer;
    buffer.setData(container(records));
    buffer.open(QIODevice::ReadOnly);
    QByteArray read;
    QVERIFY(LibraryFile::read(buffer, &read));
    QCOMPARE(read, records);
    const QHash<ParamId, QVariant> values = LibraryFile::decodeRecords(read);
    QCOMPARE(values.size(), 6);
    QCOMPARE(values.value(kProtocolVersion).toInt(), 0x01030000);
    QCOMPARE(values.value(kDeviceName).toString(), QStringLiteral("VESPERA"));
    // The instrument pads its names to 20 characters.
    QCOMPARE(values.value(kPerformanceName).toString().trimmed(), QStringLiteral("Ümlaut"));
    QCOMPARE(values.value(kPerformanceEditBufferData).toString().toLatin1(), wholePerformance());
}

// A save that fails partway leaves the earlier file's bytes and no stray file in the folder, and
// the edit flags stay set.
void TestLibrary::failedWriteKeepsEarlierFile()
{
    const QString file = path(QStringLiteral("keep.QLB"));
    const QByteArray earlier = container(namedRecords("Earlier"));
    QVERIFY(writeFile(file, earlier));
    auto model = makeModel();
    const QByteArray performance = buildPerformance("Kept", 40, 100);
    model->setStrCurrent(kPerformanceEditBufferData, text(performance));
    model->setIntCurrent(kPerformanceDataEditFlag, 1);
    model->setIntCurrent(kGeneralEditFlagForApp, 1);
    // Starts true, so the check below proves the save failed.
    bool saved = true;
    {
        // Any file this process writes now fails past its first 100 bytes.
        FileSizeLimit limit(100);
        // The limit ends with its scope, before the file is compared.
        saved = model->saveLibrary(file);
    }
    QVERIFY(!saved);
    QCOMPARE(readFile(file), earlier);
    // Only the target remains: the file written beside it during the failed save was removed.
    QCOMPARE(QDir(m_environment.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("keep.QLB")});
    // Nothing was saved, so quitting still asks first.
    QCOMPARE(model->performanceDataEditFlag(), 1);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 1);

    // Without the limit the same save goes through.
    QVERIFY(model->saveLibrary(file));
    QCOMPARE(model->performanceDataEditFlag(), 0);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 0);
    QCOMPARE(fileValues(file).value(kPerformanceEditBufferData).toString().toLatin1(), performance);
}

// Saving refuses an empty path, a missing folder (without creating it) and a folder in the file's
// place, which does not load either; a file without write permission keeps its bytes.
void TestLibrary::saveRefusals()
{
    auto model = makeModel();
    QVERIFY(!model->saveLibrary(QString()));
    QVERIFY(!model->saveLibrary(path(QStringLiteral("missing-folder/a.QLB"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing-folder"))));
    // A folder of that name is not a file to replace.
    QVERIFY(QDir(m_environment.path()).mkdir(QStringLiteral("folder.QLB")));
    QVERIFY(!model->saveLibrary(path(QStringLiteral("folder.QLB"))));
    QVERIFY(!model->loadLibrary(path(QStringLiteral("folder.QLB"))));
    QVERIFY(QDir(m_environment.path()).rmdir(QStringLiteral("folder.QLB")));

    // Permission bits do not bind the superuser, so the read-only case cannot fail there.
    if (geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    const QString readOnly = path(QStringLiteral("read-only.QLB"));
    QVERIFY(writeFile(readOnly, "earlier"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    QVERIFY(!model->saveLibrary(readOnly));
    QCOMPARE(readFile(readOnly), QByteArray("earlier"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Each row pairs what sits at the target with the problem an ordinary save reports and the one a
// save that keeps existing files reports: an ordinary save replaces a library file or follows a
// link to one, while a keeping save refuses anything already there.
void TestLibrary::saveTargets_data()
{
    QTest::addColumn<QString>("target"); // what is there under the name, or instead of its folder
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("keeping"); // the problem of a save that keeps what is there
    const auto row = [](const char *target, LibraryProblem problem, LibraryProblem keeping) {
        QTest::newRow(target) << QString::fromLatin1(target) << int(problem) << int(keeping);
    };
    row("nothing", LibraryProblem::None, LibraryProblem::None);
    row("a library file", LibraryProblem::None, LibraryProblem::Exists);
    row("a link to a library file", LibraryProblem::None, LibraryProblem::Exists);
    row("a folder", LibraryProblem::NotAFile, LibraryProblem::NotAFile);
    row("a FIFO", LibraryProblem::NotAFile, LibraryProblem::NotAFile);
    row("a link to a folder", LibraryProblem::NotAFile, LibraryProblem::NotAFile);
    row("a link to nothing", LibraryProblem::BrokenLink, LibraryProblem::BrokenLink);
    row("a link to a text file", LibraryProblem::InvalidName, LibraryProblem::Exists);
    row("a read-only file", LibraryProblem::NotWritable, LibraryProblem::Exists);
    row("no folder", LibraryProblem::FolderNotFound, LibraryProblem::FolderNotFound);
    row("a file instead of the folder", LibraryProblem::FolderNotFound, LibraryProblem::FolderNotFound);
    row("a read-only folder", LibraryProblem::FolderNotWritable, LibraryProblem::FolderNotWritable);
    row("a library file in a read-only folder", LibraryProblem::FolderNotWritable, LibraryProblem::Exists);
}

// Builds the named situation in a new temporary folder inside the test folder, then checks
// saveProblem, a keeping save and an ordinary save against the row, and that a refused save
// changes nothing in the folder.
void TestLibrary::saveTargets()
{
    QFETCH(QString, target);
    QFETCH(int, problem);
    QFETCH(int, keeping);
    if (target.contains(QLatin1String("read-only")) && geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    // A new folder for each row; QTemporaryDir removes it when the row ends.
    QTemporaryDir root(path(QStringLiteral("targets-XXXXXX")));
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("folder"));
    const QString file = folder + QStringLiteral("/Pad.QLB");
    const QByteArray earlier = container(namedRecords("Earlier"));
    if (target == QLatin1String("a file instead of the folder"))
        QVERIFY(writeFile(folder, earlier));
    else if (target != QLatin1String("no folder"))
        QVERIFY(QDir().mkpath(folder));
    // Makes file a link to the given name in the same folder.
    const auto linkTo = [&file, &folder](const QString &name) {
        return QFile::link(folder + QLatin1Char('/') + name, file);
    };
    if (target == QLatin1String("a library file") || target == QLatin1String("a read-only file") ||
        target == QLatin1String("a library file in a read-only folder"))
        QVERIFY(writeFile(file, earlier));
    else if (target == QLatin1String("a link to a library file"))
        QVERIFY(writeFile(folder + QStringLiteral("/Other.QLB"), earlier) &&
                linkTo(QStringLiteral("Other.QLB")));
    else if (target == QLatin1String("a folder"))
        QVERIFY(QDir().mkpath(file));
    else if (target == QLatin1String("a FIFO"))
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    else if (target == QLatin1String("a link to a folder"))
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Sub")) && linkTo(QStringLiteral("Sub")));
    else if (target == QLatin1String("a link to nothing"))
        QVERIFY(linkTo(QStringLiteral("Gone.QLB")));
    else if (target == QLatin1String("a link to a text file"))
        QVERIFY(writeFile(folder + QStringLiteral("/notes.txt"), earlier) &&
                linkTo(QStringLiteral("notes.txt")));
    if (target == QLatin1String("a read-only file"))
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
    if (target.endsWith(QLatin1String("read-only folder")))
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    // The folder's listing before any save, to show that a refused save adds, removes and replaces
    // no entry.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

    // One check for the page, the model and the tool, with the performance as the last part.
    QCOMPARE(int(LibraryFile::saveProblem(folder, QStringLiteral("Pad.QLB"))), problem);
    QCOMPARE(int(LibraryFile::saveProblem(folder, QStringLiteral("Pad.QLB"), false)),
             problem == int(LibraryProblem::None) ? int(LibraryProblem::NoPerformance) : problem);
    auto model = makeModel();
    LibraryFixtures::givePerformance(model.get());
    LibraryProblem refused = LibraryProblem::None;

    // A save that keeps what is there is refused by whatever is there, and writes nothing then.
    const LibraryFile::Existing keep = LibraryFile::Existing::Keep;
    QCOMPARE(int(LibraryFile::saveProblem(folder, QStringLiteral("Pad.QLB"), true, keep)), keeping);
    QCOMPARE(model->saveLibrary(file, &refused, nullptr, keep), keeping == int(LibraryProblem::None));
    QCOMPARE(int(refused), keeping);
    // A refused keeping save leaves the listing as before and any earlier file's bytes unchanged;
    // an accepted one wrote a library, which is removed so the ordinary save below starts from the
    // same state.
    if (keeping != int(LibraryProblem::None)) {
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
        if (QFileInfo(file).isFile())
            QCOMPARE(readFile(file), earlier);
    } else {
        QVERIFY(readFile(file).startsWith("KORVEL-QBNK"));
        QVERIFY(QFile::remove(file));
    }

    QCOMPARE(model->saveLibrary(file, &refused), problem == int(LibraryProblem::None));
    QCOMPARE(int(refused), problem);
    if (problem != int(LibraryProblem::None)) {
        // Nothing written, nothing made where a link points.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
        // A link to nothing must not make its target appear.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/Gone.QLB")));
        if (QFileInfo(file).isFile())
            QCOMPARE(readFile(file), earlier);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// ExclusiveSaveFile writes under a temporary name beginning with the target's and, on commit,
// takes the target name only if it is still free.
void TestLibrary::keepingSaveNeverReplaces()
{
    const QString file = path(QStringLiteral("Race.QLB"));
    // Lists every entry whose name starts with the target's, which takes in the temporary file as
    // well.
    const auto beside = [this] {
        return QDir(m_environment.path())
            .entryList({QStringLiteral("Race.QLB*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
    };
    // Whatever takes the name while the file is written keeps it: a file, or a link to nowhere,
    // which is not followed.
    for (const QString &taker : {QStringLiteral("file"), QStringLiteral("link")}) {
        ExclusiveSaveFile save(file);
        QVERIFY(save.open());
        QCOMPARE(save.device().write("mine"), qint64(4));
        if (taker == QLatin1String("file"))
            QVERIFY(writeFile(file, "theirs"));
        else
            QVERIFY(QFile::link(QStringLiteral("Elsewhere.QLB"), file));
        // The commit fails once the name is taken, and nameTaken reports that cause.
        QVERIFY(!save.commit());
        QVERIFY(save.nameTaken());
        // The temporary file is gone and only the taker remains.
        QCOMPARE(beside(), QStringList{QStringLiteral("Race.QLB")});
        if (taker == QLatin1String("file"))
            QCOMPARE(readFile(file), QByteArray("theirs"));
        // The link's target was not created, so the commit did not write through the link.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Elsewhere.QLB"))));
        QVERIFY(QFile::remove(file));
    }

    // A free name gets the whole file, with the mode a new file gets.
    {
        ExclusiveSaveFile save(file);
        QVERIFY(save.open());
        QCOMPARE(save.device().write("mine"), qint64(4));
        QCOMPARE(beside().size(), 1); // only the file being written, under another name
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(save.commit());
    }
    QCOMPARE(readFile(file), QByteArray("mine"));
    QCOMPARE(beside(), QStringList{QStringLiteral("Race.QLB")});
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info;
    QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
    // 0666 less the umask, as an ordinary new file gets; with a umask of 022 that is 0644.
    QCOMPARE(info.st_mode & 0777, 0666 & ~mask);

    // Given up before the commit: nothing stays.
    QVERIFY(QFile::remove(file));
    {
        ExclusiveSaveFile save(file);
        QVERIFY(save.open());
        QCOMPARE(save.device().write("mine"), qint64(4));
    }
    // Destroyed without a commit: the temporary file is removed too.
    QCOMPARE(beside(), QStringList());
}

// Loading follows a chain of links, one of them relative, to the file; saving through a link
// rewrites the target and keeps both the link and the target's permissions; the suffix is judged
// on the target's name, and a dangling link does not load.
void TestLibrary::linksLeadToTheirTarget()
{
    const QString target = path(QStringLiteral("target.QLB"));
    const QString link = path(QStringLiteral("link.QLB"));
    const QString chain = path(QStringLiteral("chain.qlb"));
    QVERIFY(writeFile(target, container(namedRecords("Target"))));
    const QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                 QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(target, permissions));
    QVERIFY(QFile::link(QStringLiteral("target.QLB"), link)); // relative, as users make them
    // chain.qlb links to link.QLB, which links to target.QLB.
    QVERIFY(QFile::link(link, chain));

    auto model = makeModel();
    QVERIFY(model->loadLibrary(chain));
    QCOMPARE(model->getStrCurrent(kPerformanceName), QStringLiteral("Target"));

    // Saving over the link writes its target; the link stays a link.
    model->setStrCurrent(kPerformanceName, QStringLiteral("Through the link"));
    QVERIFY(model->saveLibrary(link));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(fileValues(target).value(kPerformanceName).toString(), QStringLiteral("Through the link"));
    QCOMPARE(QFile::permissions(target), permissions);

    // The target's name decides: a link named .QLB to another kind of file does not load.
    const QString text = path(QStringLiteral("notes.txt"));
    QVERIFY(writeFile(text, container(namedRecords("Text"))));
    QVERIFY(QFile::link(text, path(QStringLiteral("disguised.QLB"))));
    QVERIFY(!model->loadLibrary(path(QStringLiteral("disguised.QLB"))));
    QVERIFY(!model->saveLibrary(path(QStringLiteral("disguised.QLB"))));
    // A link that leads nowhere is no file to load.
    QVERIFY(QFile::link(path(QStringLiteral("gone.QLB")), path(QStringLiteral("dangling.QLB"))));
    QVERIFY(!model->loadLibrary(path(QStringLiteral("dangling.QLB"))));
}

// Gives the virtual instrument the performance and a link rate, hands its driver to a new model
// and waits up to ten seconds for the link to come online.
std::unique_ptr<ModelMemAPI> TestLibrary::onlineModel(VirtualInstrumentDriver **driver,
                                                      const QByteArray &performance, qint64 rate)
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.performance = performance;
    content.config.rate = rate;
    auto instrument = std::make_unique<VirtualInstrumentDriver>(content);
    *driver = instrument.get();
    auto model = makeModel(std::move(instrument));
    // The link comes online once the manager's queued slots have run; the callers check it did.
    if (!QTest::qWaitFor([&model] { return model->connectionState() == kOnline; }, 10000))
        qWarning("the link did not come online");
    return model;
}

void TestLibrary::saveFetchesFromInstrument_data()
{
    QTest::addColumn<bool>("autoSync");
    QTest::addColumn<qint64>("rate");
    QTest::newRow("auto sync on") << true << VirtualInstrumentConfig().rate;
    QTest::newRow("auto sync off") << false << VirtualInstrumentConfig().rate;
    // The whole performance takes longer than a fetch waits for more of it.
    QTest::newRow("auto sync on, slow link") << true << qint64(200);
}

// With Auto Sync on, saving first fetches the instrument's performance and saves that, replacing
// the program's copy too; with it off, the program's own performance is saved. Either way nothing
// stays marked as changed.
void TestLibrary::saveFetchesFromInstrument()
{
    QFETCH(bool, autoSync);
    QFETCH(qint64, rate);
    const QByteArray onInstrument = buildPerformance("On The Instrument", 12, 100);
    VirtualInstrumentDriver *driver = nullptr;
    auto model = onlineModel(&driver, onInstrument, rate);
    QCOMPARE(model->connectionState(), int(kOnline));
    model->setIntCurrent(kAutomaticSendReceive, autoSync ? 1 : 0);
    const QByteArray inProgram = buildPerformance("In The Program", 3, 20);
    model->setStrCurrent(kPerformanceEditBufferData, text(inProgram));
    model->setStrCurrent(kPerformanceName, QStringLiteral("In The Program"));

    const QString file = path(QStringLiteral("fetched.QLB"));
    QVERIFY(model->saveLibrary(file));
    const QHash<ParamId, QVariant> values = fileValues(file);
    const QByteArray expected = autoSync ? onInstrument : inProgram;
    QCOMPARE(values.value(kPerformanceEditBufferData).toString().toLatin1(), expected);
    // The instrument pads its names to 20 characters.
    QCOMPARE(values.value(kPerformanceName).toString().trimmed(),
             autoSync ? QStringLiteral("On The Instrument") : QStringLiteral("In The Program"));
    // The connected instrument's name is saved as the device name in both cases.
    QCOMPARE(values.value(kDeviceName).toString(), QStringLiteral("VESPERA"));
    if (autoSync)
        QCOMPARE(values.value(kProtocolVersion).toInt(), 0x01030000);
    // The fetched performance is what was saved: nothing is left marked as changed.
    QCOMPARE(model->performanceDataEditFlag(), 0);
    QCOMPARE(model->communicationState(), 0);
    QTRY_COMPARE(model->performanceDataEditFlag(), 0); // also once the queued notifications ran
    QCOMPARE(model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), expected);
}

// Rows give the device the file names, Auto Sync before the load, the file's protocol, whether the
// load sends, Auto Sync after, whether the instrument is made busy first, and the notes the load
// leaves. Sending needs Auto Sync on, the named instrument connected and a protocol of 1.1 or
// later; a protocol too old or a busy instrument also turns Auto Sync off.
void TestLibrary::loadSendsToNamedInstrument_data()
{
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("autoSync");
    QTest::addColumn<qint32>("protocol");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<int>("autoSyncAfter");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("notes"); // what the load tells beyond its result
    QTest::newRow("auto sync on") << QByteArray("VESPERA") << true << 0x01030000 << true << 1 << false
                                  << QStringList();
    QTest::newRow("older data protocol")
        << QByteArray("VESPERA") << true << 0x01010000 << true << 1 << false << QStringList();
    QTest::newRow("auto sync off") << QByteArray("VESPERA") << false << 0x01030000 << false << 0 << false
                                   << QStringList();
    QTest::newRow("protocol too old")
        << QByteArray("VESPERA") << true << 0x01000000 << false << 0 << false << QStringList();
    QTest::newRow("instrument absent")
        << QByteArray("Elsewhere") << true << 0x01030000 << false << 1 << false
        << QStringList{
               QStringLiteral("The file names the instrument \"Elsewhere\", which is not connected, so no "
                              "instrument is chosen now.")};
    QTest::newRow("instrument busy") << QByteArray("VESPERA") << true << 0x01030000 << false << 0 << true
                                     << QStringList{
                                            QStringLiteral("The instrument was busy, so the performance "
                                                           "was not sent."),
                                            QStringLiteral("Auto Sync is now off.")};
}

void TestLibrary::loadSendsToNamedInstrument()
{
    QFETCH(QByteArray, device);
    QFETCH(bool, autoSync);
    QFETCH(qint32, protocol);
    QFETCH(bool, sends);
    QFETCH(int, autoSyncAfter);
    QFETCH(bool, busy);
    QFETCH(QStringList, notes);

    const QByteArray fromFile = buildPerformance("From The File", 6, 80);
    const QByteArray records = namedRecords("From The File", 0x01000000, protocol, device, fromFile);
    QVERIFY(writeFile(path(QStringLiteral("send.QLB")), container(records)));

    const QByteArray onInstrument = demoPerformance();
    VirtualInstrumentDriver *driver = nullptr;
    auto model = onlineModel(&driver, onInstrument);
    QCOMPARE(model->connectionState(), int(kOnline));
    model->setIntCurrent(kAutomaticSendReceive, autoSync ? 1 : 0);
    // Busy is set before the load and awaited until the model's status shows it.
    if (busy) {
        driver->instrument().setBusy(true);
        QTRY_COMPARE_WITH_TIMEOUT(model->statusMessageResult(), int(kStatusBusy), 5000);
    }

    QVERIFY(model->loadLibrary(path(QStringLiteral("send.QLB"))));
    QCOMPARE(model->getIntCurrent(kAutomaticSendReceive), autoSyncAfter);
    QCOMPARE(model->lastLoadNotes(), notes);
    // An instrument that is not connected leaves none chosen, the link offline and the
    // instrument's performance as it was.
    if (device != "VESPERA") {
        QCOMPARE(model->getStrCurrent(kDeviceName), QStringLiteral("No Assign"));
        QCOMPARE(model->connectionState(), int(kOffline));
        QCOMPARE(driver->instrument().performance(), onInstrument);
        return;
    }
    // The send starts within the load; its acknowledgement ends it on the event loop.
    QCOMPARE(model->communicationState(), sends ? 3 : 0);
    if (busy) {
        QCOMPARE(driver->instrument().performance(), onInstrument);
        return;
    }
    if (!sends) {
        QTest::qWait(500); // long enough for a send to reach the instrument: none does
        QCOMPARE(driver->instrument().performance(), onInstrument);
        return;
    }
    QTRY_COMPARE(model->communicationState(), 0);
    QCOMPARE(model->getIntCurrent(kCommunicationResult), int(kResultSuccess));
    const QByteArray taken = driver->instrument().performance();
    // The instrument holds the file's performance in the form it takes after preparation for the
    // file's protocol.
    QCOMPARE(taken, preparedForSending(fromFile, quint32(protocol)));

    // The instrument keeps what it took in: asking for its performance brings it back.
    QCOMPARE(model->connectionState(), int(kOnline));
    QVERIFY(model->manager()->requestPerformance());
    QTRY_COMPARE(model->communicationState(), 0);
    QCOMPARE(model->getIntCurrent(kCommunicationResult), int(kResultSuccess));
    QCOMPARE(model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), taken);
}

// With Auto Sync on a save fetches first; when the fetch fails the save fails with FetchFailed,
// the earlier file and the folder are untouched, and the model keeps its own performance and edit
// flag.
void TestLibrary::failedFetchKeepsTheFile()
{
    VirtualInstrumentDriver *driver = nullptr;
    auto model = onlineModel(&driver, buildPerformance("On The Instrument", 4, 40));
    QCOMPARE(model->connectionState(), int(kOnline));
    model->setIntCurrent(kAutomaticSendReceive, 1);
    LibraryFixtures::givePerformance(model.get(), "In The Program");
    model->setIntCurrent(kGeneralEditFlagForApp, 1);
    const QString file = path(QStringLiteral("kept.QLB"));
    const QByteArray earlier = container(namedRecords("Earlier"));
    QVERIFY(writeFile(file, earlier));

    // The instrument's answer arrives damaged: the fetch fails, and with it the save.
    driver->instrument().corruptBulkDumpFromNow(1);
    LibraryProblem problem = LibraryProblem::None;
    QVERIFY(!model->saveLibrary(file, &problem));
    QCOMPARE(problem, LibraryProblem::FetchFailed);
    QCOMPARE(readFile(file), earlier);
    QCOMPARE(QDir(m_environment.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("kept.QLB")});
    QCOMPARE(model->generalEditFlagForApp(), 1);
    QCOMPARE(model->getStrCurrent(kPerformanceName), QStringLiteral("In The Program"));

    // The next save, with the instrument answering, goes through.
    QTRY_COMPARE(model->connectionState(), int(kOnline));
    QVERIFY(model->saveLibrary(file, &problem));
    QCOMPARE(fileValues(file).value(kPerformanceName).toString().trimmed(),
             QStringLiteral("On The Instrument"));
}

void TestLibrary::damagedPerformanceIsRefused_data()
{
    QTest::addColumn<QByteArray>("performance");
    const QByteArray good = buildPerformance("Damaged", 4, 40);
    // Messages: header 13 bytes, then blocks of 49 bytes, then the footer.
    QByteArray flipped = good;
    // Flips the lowest bit of byte 40, inside the first 49-byte block, bytes 13 to 61.
    flipped[40] = char(flipped.at(40) ^ 0x01);
    QTest::newRow("a data byte flipped") << flipped;
    QByteArray cut = good;
    // Removes byte 72, ten bytes into the second block, which starts at 62.
    cut.remove(13 + 49 + 10, 1);
    QTest::newRow("a byte missing") << cut;
    // The last 13 bytes removed.
    QTest::newRow("no footer") << good.left(good.size() - 13);
    QTest::newRow("no header") << good.mid(13);
    QTest::newRow("not system exclusive") << QByteArray(400, 'x');
}

void TestLibrary::damagedPerformanceIsRefused()
{
    // A whole container around a performance that is not: refused in reading, before the
    // received, unsaved performance is touched.
    QFETCH(QByteArray, performance);
    const QByteArray records = namedRecords("Damaged", 0x01000000, 0x01030000, "VESPERA", performance);
    const QString file = path(QStringLiteral("damaged.QLB"));
    QVERIFY(writeFile(file, container(records)));

    const QByteArray onInstrument = demoPerformance();
    VirtualInstrumentDriver *driver = nullptr;
    auto model = onlineModel(&driver, onInstrument);
    QCOMPARE(model->connectionState(), int(kOnline));
    // Sets up a received, unsaved performance first: fetched from the instrument, so its edit flag
    // is 1.
    QVERIFY(model->manager()->requestPerformance());
    QTRY_COMPARE(model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), onInstrument);
    QTRY_COMPARE(model->communicationState(), 0);
    model->setIntCurrent(kAutomaticSendReceive, 1);
    QCOMPARE(model->performanceDataEditFlag(), 1);

    LoadListener listener(model.get());
    LibraryProblem problem = LibraryProblem::None;
    QVERIFY(!model->loadLibrary(file, &problem));
    QCOMPARE(problem, LibraryProblem::DamagedPerformance);
    QCOMPARE(LibraryProblemText::cause(problem), QStringLiteral("The performance in it is damaged."));
    QCOMPARE(listener.results, QList<int>{kFileLoadFailed});
    QCOMPARE(model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), onInstrument);
    QCOMPARE(model->performanceDataEditFlag(), 1);
    QCOMPARE(model->getIntCurrent(kAutomaticSendReceive), 1);
    // The refused load sent nothing to the instrument either.
    QCOMPARE(driver->instrument().performance(), onInstrument);

    // The tool's reader gives the same answer.
    QFile device(file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QByteArray read;
    problem = LibraryProblem::None;
    QVERIFY(!LibraryFile::read(device, &read, &problem));
    QCOMPARE(problem, LibraryProblem::DamagedPerformance);
}

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
