/*
 * Runs the command-line tool as a child process against virtual instruments set up in folders
 * under one temporary root, then checks its exit codes, standard output lines, error text and the
 * files it leaves behind. Each test makes an instrument folder with instrument() or
 * songsInstrument(), starts the child with start() or run(), and collects the result through
 * finish(). The child's environment points its settings, runtime, home and temporary folders into
 * that root. init() empties the settings, work and temporary folders before every test, so any
 * check on their contents sees only that test's runs. Helpers in the anonymous namespace build
 * captures, song dumps and library files in-process from the protocol and model helpers.
 */
#include "instrument/DemoPerformance.h"
#include "instrument/DemoSongs.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentContent.h"
#include "model/LibraryFile.h"
#include "model/ModelMemAPI.h"
#include "model/ParamIds.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/InstrumentProtocol.h"
#include "tests/support/FileSizeLimit.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

// Runs the built quorvane-cli over the virtual instrument, as a user or a script would.
// The child's settings and folders live in a temporary folder.

namespace {

// What one finished child gave back: its exit code, its standard output as lines, and its standard
// error as one trimmed string.
struct Run
{
    // Stays -1 when finish() had to kill the child after its timeout, or when the child did not
    // exit normally. No run can then match a real exit code.
    int exitCode = -1;
    // Standard output split on newlines with empty parts dropped, so a trailing newline or a blank
    // line adds no entry.
    QStringList out;
    QString err;
};

// Returns an empty array when the file cannot be opened, so a comparison against a missing file
// fails as a content mismatch instead of an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the open succeeds and every byte is written. Opening write-only truncates an
// existing file, and an empty array still creates an empty file, as empty.bin needs in
// songsInstrument().
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Joins the list of bulk dumps for one song's data address into a single capture. A smaller
// bytesPerBlock gives more messages for the same data: the tests pass 7 and 64 to get many blocks.
QByteArray songDump(int number, const QByteArray &data, int bytesPerBlock = 256)
{
    return InstrumentMessages::songDumps(songDataAddress(quint8(number)), data, bytesPerBlock).join();
}

// A capture holds more than the song: the firmware answer and a status answer come first.
QByteArray otherMessages()
{
    // Neither message is a song dump, so a capture of only these converts to "No song data
    // found.", as the failure rows expect.
    return InstrumentMessages::bulkDump(kFirmwareVersionAddress, QByteArray(7, '\x01')) +
           InstrumentMessages::parameterChange(kStatusAddress, QByteArray(1, '\0'));
}

// The checksum sits just before the message's closing F7.
void breakChecksum(QByteArray *bytes, int endOfMessage)
{
    // endOfMessage is the index of the F7. Flipping the low bit of the byte before it always
    // changes the checksum. Example: an F7 at index 300 changes byte 299. Callers pass indexOf for
    // the first message and lastIndexOf for the last.
    const int at = endOfMessage - 1;
    (*bytes)[at] = char(bytes->at(at) ^ 1);
}

// A performance as the model keeps it: text, one byte for each character.
QString wholePerformance()
{
    // Latin-1 maps each byte to exactly one character, so toLatin1() on the model's text gives
    // back these bytes unchanged.
    const QByteArray bytes = buildPerformance("Crafted", 2, 10);
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// A library file whose records carry the given texts, as a crafted file would.
QByteArray libraryFile(const QHash<ParamId, QString> &texts)
{
    // Each record is a qint32 id, a qint32 payload length, then the raw payload, in a stream set
    // up by prepareStream. The records are written in QHash iteration order, which Qt does not
    // fix.
    QByteArray records;
    QDataStream stream(&records, QIODevice::WriteOnly);
    LibraryFile::prepareStream(stream);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QByteArray payload = LibraryFile::textPayload(it.key(), it.value());
        stream << qint32(it.key()) << qint32(payload.size());
        stream.writeRawData(payload.constData(), payload.size());
    }
    // LibraryFile::write wraps the record bytes into a whole file in memory. Its return value is
    // not checked here; libraryFilesAvailable() tests that separately.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LibraryFile::write(buffer, records);
    return buffer.data();
}

// Lists hidden and system entries as well, so a leftover dotfile or special file still counts. A
// QDir built from a path sorts by name ignoring case, which the expected lists follow.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Writing a one-byte record set to a buffer probes whether LibraryFile can write at all. The tests
// that need library files skip when this reports false.
bool libraryFilesAvailable()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return LibraryFile::write(buffer, QByteArray(1, '\0'));
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies its rows. The test framework
// calls initTestCase() once and init() before every test.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void backupOfFortySongs();
    void incompleteBackupResumes_data();
    void incompleteBackupResumes();
    void interruptedBackupResumes();
    void restoreReadsBack_data();
    void restoreReadsBack();

    void usageErrors_data();
    void usageErrors();
    void helpAndVersion();
    void devices();
    void status_data();
    void status();
    void savedDeviceChoiceKept();
    void songs_data();
    void songs();
    void exportSong();
    void exportSongFailures_data();
    void exportSongFailures();
    void convertSyx_data();
    void convertSyx();
    void convertSyxFailures_data();
    void convertSyxFailures();
    void receiveSendInfo();
    void transferFailures_data();
    void transferFailures();
    void sendRefusesADamagedPerformance();
    void progressOnATerminalOnly();
    void libraryFileFailures_data();
    void libraryFileFailures();
    void receiveOnAFullDisk();

    void settingsNeverWritten();
    void sameFileRefused_data();
    void sameFileRefused();
    void notRegularFiles_data();
    void notRegularFiles();
    void receiveRefusesAnIncompletePerformance();
    void instrumentFolderNotRegular_data();
    void instrumentFolderNotRegular();
    void endlessMessageBounded();
    void captureFromStandardInput();
    void undecodableNames_data();
    void undecodableNames();
    void danglingLinkRefused();
    void controlCharactersEscaped();
    void outputCheckedBeforeTransfer();
    void fullStandardOutput_data();
    void fullStandardOutput();
    void interruptedRunLeavesNothing();
    void convertOntoFullDisk();
    void statusWaitsForLink();
    void exportAllSongs();
    void dashArguments_data();
    void dashArguments();
    void receiveKeepsWhatIsThere_data();
    void receiveKeepsWhatIsThere();
    void receivesIntoOneNameOneWins();
    void otherDeviceNumberSentBack();
    void lostConnectionNamed_data();
    void lostConnectionNamed();
    void lateSignalChangesNothing_data();
    void lateSignalChangesNothing();
    void abandonedRunFoldersRemoved();
    void receiveVerify_data();
    void receiveVerify();
    void machineLinesInEveryLanguage_data();
    void machineLinesInEveryLanguage();

private:
    // Only builds the process and does not start it, so a caller can still replace the program,
    // arguments, environment or output file before calling start().
    QProcess *start(const QStringList &arguments, const QString &workingFolder = QString());
    // Static: it touches only the given process and never the fixture.
    static Run finish(QProcess *process);
    Run run(const QStringList &arguments, const QString &workingFolder = QString());
    QString instrument(const QByteArray &conf, const QByteArray &songsTsv = QByteArray());
    QString songsInstrument();
    // The one backup folder in the work folder, or an empty string.
    QString backupFolder() const;
    bool smfAccepted(const QString &path, QString *report);

    // Holds the config, runtime, home, work and tmp folders, plus every instrumentN and exports
    // folder. QTemporaryDir removes the whole tree when the test object goes.
    QTemporaryDir m_root;
    // Default working folder of every child, so relative file names in the arguments land here. It
    // is emptied before each test.
    QString m_work;
    QString m_tmp; // the child's temporary folder
    // Every process from start(), deleted in the next init(). The processes are also parented to
    // this object.
    QList<QProcess *> m_processes;
    // Never reset, so instrument folders from earlier tests keep distinct names and are never
    // reused.
    int m_instruments = 0;
    QString m_language; // the child's LANGUAGE
};

// The runtime folder must be private to its owner; Qt's standard paths warn about a runtime
// directory with looser permissions.
void TestCli::initTestCase()
{
    // Puts this test process's own standard paths into test mode. The child's paths are set
    // through its environment in start().
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    for (const char *folder : {"config", "runtime", "home", "work", "tmp"})
        QVERIFY(QDir(m_root.path()).mkpath(QLatin1String(folder)));
    QVERIFY(QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_work = m_root.filePath(QStringLiteral("work"));
    m_tmp = m_root.filePath(QStringLiteral("tmp"));
}

// Processes left from the previous test are deleted first. The child's temporary folder is then
// emptied and recreated, so counts of its entries see only this test's runs. m_language goes back
// to English because machineLinesInEveryLanguage changes it.
void TestCli::init()
{
    qDeleteAll(m_processes);
    m_processes.clear();
    QDir(m_tmp).removeRecursively();
    QVERIFY(QDir().mkpath(m_tmp));
    // Each test starts without saved settings and with an empty work folder.
    QDir(m_root.filePath(QStringLiteral("config"))).removeRecursively();
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
    // The lines are compared word for word, whatever the language of the one running the tests.
    m_language = QStringLiteral("en");
}

// Starts from the caller's environment and overrides each variable that would let the child read
// or write outside the temporary root.
QProcess *TestCli::start(const QStringList &arguments, const QString &workingFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so the result does not depend on whether the person running the tests has set it;
    // the tests name instruments only through the option.
    env.remove(QStringLiteral("QUORVANE_VIRTUAL_INSTRUMENT"));
    // The offscreen platform lets the child run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Settings are read and written under the root's config folder, which savedDeviceChoiceKept
    // and settingsNeverWritten inspect directly.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    // The child's temporary files go into m_tmp, which the interruption tests count after a run.
    env.insert(QStringLiteral("TMPDIR"), m_tmp);
    env.insert(QStringLiteral("LANGUAGE"), m_language);
    auto *process = new QProcess(this);
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(workingFolder.isEmpty() ? m_work : workingFolder);
    // QUORVANE_CLI is the path of the built tool, given to this test at compile time.
    process->setProgram(QStringLiteral(QUORVANE_CLI));
    process->setArguments(arguments);
    m_processes << process;
    return process;
}

// Waits up to 20 seconds. When the child is already gone because a caller saw it end while
// reading, the wait is skipped and the output is still collected.
Run TestCli::finish(QProcess *process)
{
    Run result;
    // A process that ended already (seen ending while its output was read) is finished.
    if (process->state() != QProcess::NotRunning && !process->waitForFinished(20000)) {
        // On timeout the child is killed and an empty Run returns, with exitCode -1 and no output,
        // so the test's checks fail.
        process->kill();
        process->waitForFinished();
        return result;
    }
    // QProcess reports a death by signal as a crash, so exitCode stays -1 then. The 130 expected
    // after SIGINT therefore means the child exited normally with that code.
    if (process->exitStatus() == QProcess::NormalExit)
        result.exitCode = process->exitCode();
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    result.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(process->readAllStandardError()).trimmed();
    return result;
}

// The usual path for a child that needs nothing changed between building and starting.
Run TestCli::run(const QStringList &arguments, const QString &workingFolder)
{
    QProcess *process = start(arguments, workingFolder);
    process->start();
    return finish(process);
}

// Creates a fresh folder instrumentN, with N from m_instruments, and writes instrument.conf even
// when conf is empty. It returns "--virtual-instrument=<folder>"; tests take the folder back with
// section('=', 1).
QString TestCli::instrument(const QByteArray &conf, const QByteArray &songsTsv)
{
    const QString folder = m_root.filePath(QStringLiteral("instrument%1").arg(++m_instruments));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/instrument.conf"), conf);
    // Only a null array skips songs.tsv. An empty but non-null one would still write an empty
    // file.
    if (!songsTsv.isNull())
        writeFile(folder + QStringLiteral("/songs.tsv"), songsTsv);
    return QStringLiteral("--virtual-instrument=") + folder;
}

// Three songs whose orders by name (ignoring case), date and number all differ, and an
// empty one.
QString TestCli::songsInstrument()
{
    // Columns: number, the value --sort date orders by, name, and the data file. Example: by name
    // ignoring case the order is Alpha 12, bravo 7, Charlie 3, zulu 20; by date descending it is
    // 300, 200, 100, 50, that is 7, 12, 3, 20.
    const QString option = instrument(QByteArray(), QByteArray("7\t300\tbravo\tsong.bin\n"
                                                               "3\t100\tCharlie\tsong.bin\n"
                                                               "12\t200\tAlpha\tsong.bin\n"
                                                               "20\t50\tzulu (empty)\tempty.bin\n"));
    const QString folder = option.section(QLatin1Char('='), 1);
    // Three songs share the first demo song's data. empty.bin has no bytes, so song 20 has no
    // data, which exportSongFailures and exportAllSongs rely on.
    writeFile(folder + QStringLiteral("/song.bin"), demoSongs().at(0).data);
    writeFile(folder + QStringLiteral("/empty.bin"), QByteArray());
    return option;
}

// The wildcard also matches a name ending in ".partial". With two or more matches the result is
// empty, so a leftover partial backup beside a whole one makes the checks fail.
QString TestCli::backupFolder() const
{
    const QStringList found = QDir(m_work).entryList({QStringLiteral("VESPERA Backup *")}, QDir::Dirs);
    return found.size() == 1 ? QDir(m_work).filePath(found.constFirst()) : QString();
}

namespace {

// A missing or unparsable manifest gives an empty object. Lookups then return false, an empty
// string or an empty array, so checks fail without crashing.
QJsonObject manifestOf(const QString &folder)
{
    return QJsonDocument::fromJson(readAll(folder + QStringLiteral("/manifest.json"))).object();
}

} // namespace

// Backs up forty demo songs, then checks every file against bytes computed in this process and
// runs verify on the result: offline, against the same instrument, against one holding another
// performance, and after one song file is changed.
void TestCli::backupOfFortySongs()
{
    const QString option = instrument("demo-songs=40\n");
    Run result = run({QStringLiteral("backup"), option});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    const QString folder = backupFolder();
    // The folder name is the fixed prefix, a date and a four-digit time, for example "...
    // 2024-05-01 0930".
    QVERIFY(QFileInfo(folder).fileName().contains(
        QRegularExpression(QStringLiteral("^VESPERA Backup \\d{4}-\\d\\d-\\d\\d \\d{4}$"))));
    // On success the only output line is the backup folder's path.
    QCOMPARE(result.out, QStringList{folder});

    const QJsonObject manifest = manifestOf(folder);
    QVERIFY(manifest.value(QStringLiteral("complete")).toBool());
    QCOMPARE(manifest.value(QStringLiteral("device")).toString(), QStringLiteral("VESPERA"));
    QCOMPARE(manifest.value(QStringLiteral("performance")).toString(), QStringLiteral("Velvet Horizon"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Velvet Horizon.QLB")));
    // The performance's bulk dumps as the instrument holds them.
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.songs = manyDemoSongs(40);
    QCOMPARE(readAll(folder + QStringLiteral("/performance.syx")), content.performance);
    const QJsonArray songs = manifest.value(QStringLiteral("songs")).toArray();
    QCOMPARE(songs.size(), 40);
    // Answers dump requests in-process, giving the exact messages expected in each song's .syx
    // file.
    VirtualInstrument holder(content);
    const QString exports = m_root.filePath(QStringLiteral("exports"));
    for (const QJsonValue &value : songs) {
        const QJsonObject song = value.toObject();
        const int number = song.value(QStringLiteral("number")).toInt();
        const QStringList files = song.value(QStringLiteral("files")).toVariant().toStringList();
        QCOMPARE(files.size(), 2);
        // Every song's bulk dumps exactly as the instrument sends them.
        QByteArray expected;
        // A song's answer can be several messages; they are concatenated in the order they are
        // returned.
        for (const QByteArray &message :
             holder.answer(InstrumentMessages::dumpRequest(songDataAddress(quint8(number)))))
            expected += message;
        QVERIFY2(readAll(folder + QLatin1Char('/') + files.at(0)) == expected, qPrintable(files.at(0)));
        // And its Standard MIDI File exactly as export-song writes it.
        const QString target = exports + QString::number(number);
        QVERIFY(QDir().mkpath(target));
        const Run exported = run({QStringLiteral("export-song"), option, QString::number(number), target});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY2(readAll(exported.out.value(0)) == readAll(folder + QLatin1Char('/') + files.at(1)),
                 qPrintable(files.at(1)));
        // The second file is under songs/ with a two-digit number. Example: song 7 gives "songs/07
        // ...".
        QVERIFY(files.at(1).startsWith(QStringLiteral("songs/%1 ").arg(number, 2, 10, QLatin1Char('0'))));
    }

    result = run({QStringLiteral("verify"), folder});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.value(1), QStringLiteral("No instrument online; its performance was not compared."));
    // With the instrument: its performance is the backup's, until it holds another.
    result = run({QStringLiteral("verify"), option, folder});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.value(1), QStringLiteral("The instrument holds the backup's performance."));
    // A second instrument whose performance.syx holds another performance, so verify must fail and
    // list the differing blocks.
    const QString other = instrument(QByteArray());
    const QByteArray otherPerformance = buildPerformance("Other", 48, 120);
    QVERIFY(
        writeFile(other.section(QLatin1Char('='), 1) + QStringLiteral("/performance.syx"), otherPerformance));
    result = run({QStringLiteral("verify"), other, folder});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(
        result.err.startsWith(QStringLiteral("The instrument's performance is not the one in the backup; "
                                             "blocks that differ: 30 40 00")),
        qPrintable(result.err));
    // One byte changed on the disk: verify names the file.
    const QString changed = folder + QStringLiteral("/songs/07 Twice.mid");
    QByteArray bytes = readAll(changed);
    // Byte 20 with its low bit flipped; the test only needs the file's bytes to differ from the
    // backup.
    bytes[20] = char(bytes.at(20) ^ 1);
    QVERIFY(writeFile(changed, bytes));
    result = run({QStringLiteral("verify"), folder});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QStringLiteral("songs/07 Twice.mid: changed since the backup.")),
             qPrintable(result.err));
}

// Each row makes a backup fail partway, then resumes it against a healthy instrument.
void TestCli::incompleteBackupResumes_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("cause");
    // The expected number of songs marked missing in the manifest, or -1 when any positive count
    // passes.
    QTest::addColumn<int>("missingSongs"); // -1: one or more
    // Past both reads of the performance and the list, inside the songs.
    QTest::newRow("unplugged") << QByteArray("unplug-after-bytes=40000\n")
                               << QStringLiteral("The connection to the instrument closed.") << -1;
    // One song lost; the link recovers for the next.
    QTest::newRow("a damaged song block") << QByteArray("corrupt-checksum=160\n")
                                          << QStringLiteral("The instrument sent a damaged message.") << 1;
    // A busy instrument refuses before anything is made: no cause to look for, and 0 missing
    // songs.
    QTest::newRow("busy") << QByteArray("busy=1\n") << QString() << 0;
}

void TestCli::incompleteBackupResumes()
{
    QFETCH(QByteArray, fault);
    QFETCH(QString, cause);
    QFETCH(int, missingSongs);
    Run result = run({QStringLiteral("backup"), instrument("demo-songs=12\n" + fault)});
    // Exit 3 means a partial backup was left. Exit 1 is accepted only in a row without a cause,
    // meaning refused up front.
    QVERIFY2(result.exitCode == 3 || (cause.isEmpty() && result.exitCode == 1), qPrintable(result.err));
    if (result.exitCode == 1) {
        // Refused before anything was made.
        QCOMPARE(entries(m_work), QStringList());
        return;
    }
    const QString folder = backupFolder();
    QVERIFY(folder.endsWith(QLatin1String(".partial")));
    // The error names the cause and how to resume.
    QVERIFY(result.err.contains(cause));
    QVERIFY(result.err.contains(QStringLiteral("--resume")));
    QJsonObject manifest = manifestOf(folder);
    QVERIFY(!manifest.value(QStringLiteral("complete")).toBool());
    int missing = 0;
    // Each song marked missing must carry a non-empty reason.
    for (const QJsonValue &song : manifest.value(QStringLiteral("songs")).toArray()) {
        if (song.toObject().contains(QStringLiteral("missing"))) {
            ++missing;
            QVERIFY(!song.toObject().value(QStringLiteral("missing")).toString().isEmpty());
        }
    }
    if (missingSongs >= 0)
        QCOMPARE(missing, missingSongs);
    else
        QVERIFY(missing > 0);

    // Resumed with the instrument well again: only the missing items are fetched.
    const QDateTime before = QFileInfo(folder + QStringLiteral("/performance.syx")).lastModified();
    // The resume runs against a fresh instrument without the fault, naming the partial folder with
    // --resume.
    result =
        run({QStringLiteral("backup"), instrument("demo-songs=12\n"), QStringLiteral("--resume"), folder});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // The partial folder no longer exists, and exactly one whole backup folder does.
    QVERIFY(!QFileInfo::exists(folder));
    const QString whole = backupFolder();
    QVERIFY(!whole.endsWith(QLatin1String(".partial")));
    QCOMPARE(result.out, QStringList{whole});
    // An unchanged modification time shows the performance was not fetched or rewritten again.
    QCOMPARE(QFileInfo(whole + QStringLiteral("/performance.syx")).lastModified(), before);
    manifest = manifestOf(whole);
    QVERIFY(manifest.value(QStringLiteral("complete")).toBool());
    QCOMPARE(manifest.value(QStringLiteral("songs")).toArray().size(), 12);
    // The resumed backup must pass verify like one made in a single run.
    QCOMPARE(run({QStringLiteral("verify"), whole}).exitCode, 0);
}

void TestCli::interruptedBackupResumes()
{
    // Slow enough to be stopped after its first song.
    QProcess *process = start({QStringLiteral("backup"), instrument("demo-songs=6\nrate=20000\n")});
    // rate=20000 slows the transfer enough to interrupt it after the first song.
    process->start();
    QVERIFY(process->waitForStarted());
    // Polls until the first song's file exists, then sends SIGINT the way a terminal's Ctrl-C
    // would.
    QTRY_VERIFY_WITH_TIMEOUT(
        !backupFolder().isEmpty() &&
            QFileInfo::exists(backupFolder() + QStringLiteral("/songs/01 AC_DC Cover.mid")),
        20000);
    ::kill(pid_t(process->processId()), SIGINT);
    // 130 is the exit code after an interrupt; the partial folder stays, and the error tells how
    // to resume.
    const Run result = finish(process);
    QCOMPARE(result.exitCode, 130);
    const QString folder = backupFolder();
    QVERIFY(folder.endsWith(QLatin1String(".partial")));
    QVERIFY2(result.err.contains(QStringLiteral("backup --resume")), qPrintable(result.err));
    QVERIFY(!manifestOf(folder).value(QStringLiteral("complete")).toBool());
    // Resuming against a healthy instrument completes all six songs.
    const Run resumed =
        run({QStringLiteral("backup"), instrument("demo-songs=6\n"), QStringLiteral("--resume"), folder});
    QCOMPARE(resumed.exitCode, 0);
    QCOMPARE(manifestOf(backupFolder()).value(QStringLiteral("songs")).toArray().size(), 6);
}

// Each row writes a backup's performance back to the instrument, through restore or send --verify,
// then reads it back to compare.
void TestCli::restoreReadsBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line");
    // The 30th data byte lies in the name block, the performance's first after its header.
    const QString nameBlock = QStringLiteral("%1 %2 %3")
                                  .arg(kPerformanceNameAddress.high, 2, 16, QLatin1Char('0'))
                                  .arg(kPerformanceNameAddress.mid, 2, 16, QLatin1Char('0'))
                                  .arg(kPerformanceNameAddress.low, 2, 16, QLatin1Char('0'))
                                  .toUpper();
    // Each address byte is printed as two uppercase hex digits, so a byte 0x0A appears as "0A" and
    // the three form "XX YY ZZ".
    const QString differs =
        QStringLiteral("The instrument kept a different performance; blocks that differ: %1.").arg(nameBlock);
    // A clean write: the first output line starts with this text.
    QTest::newRow("restore") << QStringLiteral("restore") << QByteArray() << 0
                             << QStringLiteral("Restored and verified.");
    // change-written-byte=30 alters the 30th data byte in the instrument; the read back then
    // differs in the name block only.
    QTest::newRow("restore, a byte changed")
        << QStringLiteral("restore") << QByteArray("change-written-byte=30\n") << 1 << differs;
    QTest::newRow("send --verify") << QStringLiteral("send") << QByteArray() << 0
                                   << QStringLiteral("Sent and verified.");
    QTest::newRow("send --verify, a byte changed")
        << QStringLiteral("send") << QByteArray("change-written-byte=30\n") << 1 << differs;
    // The instrument refuses the write; only a non-empty error is required.
    QTest::newRow("restore, write refused")
        << QStringLiteral("restore") << QByteArray("write-result=1\n") << 1 << QString();
}

// A two-song backup supplies both the folder for restore and the library file inside it for send.
void TestCli::restoreReadsBack()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, line);
    QCOMPARE(run({QStringLiteral("backup"), instrument("demo-songs=2\n")}).exitCode, 0);
    const QString folder = backupFolder();
    const QString target =
        command == QLatin1String("send") ? folder + QStringLiteral("/Velvet Horizon.QLB") : folder;
    // send takes the .QLB and needs --verify to read back; restore always reads back.
    QStringList arguments{command, instrument(fault), target};
    if (command == QLatin1String("send"))
        arguments << QStringLiteral("--verify");
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(result.out.value(0).startsWith(line), qPrintable(result.out.join(QLatin1Char('\n'))));
        // restore must also say that the songs are left unchanged.
        if (command == QLatin1String("restore"))
            QVERIFY(result.out.value(0).contains(QStringLiteral("Songs stay as they are")));
    } else if (!line.isEmpty()) {
        QCOMPARE(result.err, line);
    } else {
        QVERIFY(!result.err.isEmpty());
    }
}

// Runs the SMF checker script with python3. True only when the script exits normally with code 0
// and its report starts with "type=1". If it does not finish within 20 seconds, report is left
// untouched and false returns.
bool TestCli::smfAccepted(const QString &path, QString *report)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SMF_CHECKER), path});
    if (!python.waitForFinished(20000))
        return false;
    *report = QString::fromUtf8(python.readAllStandardOutput());
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0 &&
           report->startsWith(QLatin1String("type=1"));
}

// Every row is a usage mistake: a missing, extra or misplaced argument or option, or a bad value.
void TestCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("unknown command") << QStringList{QStringLiteral("play")};
    QTest::newRow("unknown option") << QStringList{QStringLiteral("status"), QStringLiteral("--loud")};
    QTest::newRow("missing file") << QStringList{QStringLiteral("receive")};
    QTest::newRow("extra argument") << QStringList{QStringLiteral("songs"), QStringLiteral("x")};
    QTest::newRow("bad sort") << QStringList{QStringLiteral("songs"), QStringLiteral("--sort"),
                                             QStringLiteral("size")};
    QTest::newRow("sort elsewhere") << QStringList{QStringLiteral("status"), QStringLiteral("--sort"),
                                                   QStringLiteral("name")};
    QTest::newRow("song number too big") << QStringList{QStringLiteral("export-song"), QStringLiteral("128")};
    QTest::newRow("song number not a number")
        << QStringList{QStringLiteral("export-song"), QStringLiteral("x")};
    QTest::newRow("convert one file") << QStringList{QStringLiteral("convert-syx"), QStringLiteral("a.syx")};
    QTest::newRow("convert bad song") << QStringList{QStringLiteral("convert-syx"), QStringLiteral("a.syx"),
                                                     QStringLiteral("b.mid"), QStringLiteral("--song=-1")};
    // --device with nothing after it.
    QTest::newRow("device without value")
        << QStringList{QStringLiteral("status"), QStringLiteral("--device")};
    // --overwrite given to a command that does not take it.
    QTest::newRow("overwrite elsewhere")
        << QStringList{QStringLiteral("send"), QStringLiteral("x.QLB"), QStringLiteral("--overwrite")};
    QTest::newRow("verify elsewhere") << QStringList{QStringLiteral("songs"), QStringLiteral("--verify")};
    QTest::newRow("resume without folder")
        << QStringList{QStringLiteral("backup"), QStringLiteral("--resume")};
    QTest::newRow("resume elsewhere")
        << QStringList{QStringLiteral("songs"), QStringLiteral("--resume"), QStringLiteral("x")};
    QTest::newRow("verify without folder") << QStringList{QStringLiteral("verify")};
    QTest::newRow("restore two") << QStringList{QStringLiteral("restore"), QStringLiteral("a"),
                                                QStringLiteral("b")};
}

// A usage error exits with 2, prints nothing on standard output and prints one line on standard
// error.
void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    QVERIFY(!result.err.isEmpty());
    // After trimming, no newline remains, so the message is exactly one line.
    QCOMPARE(result.err.count(QLatin1Char('\n')), 0);
}

void TestCli::helpAndVersion()
{
    Run result = run({QStringLiteral("--version")});
    QCOMPARE(result.exitCode, 0);
    // --version prints one line and exits 0.
    QCOMPARE(result.out, QStringList{QStringLiteral("quorvane-cli 1.0.3")});

    result = run({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    const QString help = result.out.join(QLatin1Char('\n'));
    // The help names every one of these commands.
    for (const char *command :
         {"devices", "status", "receive", "send", "songs", "export-song", "info", "convert-syx"})
        QVERIFY2(help.contains(QLatin1String(command)), command);
    // --hold, used by the tests to keep a command running, is not shown in the help.
    QVERIFY(!help.contains(QLatin1String("--hold")));

    // Listed in the help, so it works.
    result = run({QStringLiteral("--help-all")});
    // --help-all prints exactly the same text as --help.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.join(QLatin1Char('\n')), help);
}

void TestCli::devices()
{
    // --virtual-instrument without a folder adds the built-in virtual instrument to the list.
    Run result = run({QStringLiteral("devices"), QStringLiteral("--virtual-instrument")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.size() >= 2);
    QCOMPARE(result.out.first(), QStringLiteral("0\tNo Assign"));
    QCOMPARE(result.out.last(), QStringLiteral("%1\tVESPERA").arg(result.out.size() - 1));

    // Without the option only the system's instruments are listed.
    result = run({QStringLiteral("devices")});
    // Without the option only system ports are listed, and the virtual instrument's name is
    // absent.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.first(), QStringLiteral("0\tNo Assign"));
    QVERIFY(!result.out.join(QLatin1Char('\n')).contains(QLatin1String("VESPERA")));
}

void TestCli::status_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error");

    // Builds the three lines status prints: connection, firmware and message, each after its
    // label.
    const auto lines = [](const char *connection, const char *firmware, const char *message) {
        return QStringList{QStringLiteral("connection: ") + QLatin1String(connection),
                           QStringLiteral("firmware: ") + QLatin1String(firmware),
                           QStringLiteral("message: ") + QLatin1String(message)};
    };
    // A healthy instrument: Online, firmware 1.20.0 and an empty message.
    QTest::newRow("online") << QByteArray() << QStringList() << 0 << lines("Online", "1.20.0", "")
                            << QString();
    // The instrument is renamed in its conf and picked with --device by that name.
    QTest::newRow("by name") << QByteArray("name=Lab Synth\n")
                             << QStringList{QStringLiteral("--device"), QStringLiteral("Lab Synth")} << 0
                             << lines("Online", "1.20.0", "") << QString();
    // This firmware is refused: Not Ready, no version shown, exit 1 with the message on standard
    // error too.
    QTest::newRow("old firmware") << QByteArray("firmware=1.1.9.2\n") << QStringList() << 1
                                  << lines("Not Ready", "", "Firmware version error.")
                                  << QStringLiteral("Firmware version error.");
    // The lowest version accepted; it shows as 1.19.3.
    QTest::newRow("lowest firmware") << QByteArray("firmware=1.1.9.3\n") << QStringList() << 0
                                     << lines("Online", "1.19.3", "") << QString();
    // A different protocol version is refused even though the firmware reads 1.20.0.
    QTest::newRow("other protocol") << QByteArray("protocol=1.2\n") << QStringList() << 1
                                    << lines("Not Ready", "1.20.0", "Firmware version error.")
                                    << QStringLiteral("Firmware version error.");
    // A busy instrument reports Busy and exits 1.
    QTest::newRow("busy") << QByteArray("busy=1\n") << QStringList() << 1
                          << lines("Not Ready", "1.20.0", "Busy") << QStringLiteral("Busy");
    // An instrument that never answers gives a time-out.
    QTest::newRow("mute") << QByteArray("mute=1\n") << QStringList() << 1
                          << lines("Not Ready", "", "Time out error.") << QStringLiteral("Time out error.");
    // The port cannot be opened.
    QTest::newRow("port fails") << QByteArray("open-fails=1\n") << QStringList() << 1
                                << lines("Not Ready", "", "Port open error.")
                                << QStringLiteral("Port open error.");
    // --device 0 selects "No Assign": Offline, with an error saying no instrument is selected.
    QTest::newRow("no assign") << QByteArray() << QStringList{QStringLiteral("--device"), QStringLiteral("0")}
                               << 1 << lines("Offline", "", "")
                               << QStringLiteral("No instrument is selected.");
}

void TestCli::status()
{
    QFETCH(QByteArray, conf);
    QFETCH(QStringList, extra);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);

    const Run result = run(QStringList{QStringLiteral("status"), instrument(conf)} + extra);
    // The three status lines are printed even when the command fails, so standard output is
    // compared in every row.
    QCOMPARE(result.out, expected);
    QCOMPARE(result.err, error);
    QCOMPARE(result.exitCode, exitCode);
}

void TestCli::savedDeviceChoiceKept()
{
    // The settings file under the config folder given to the child, written here before any run.
    const QString conf = m_root.filePath(QStringLiteral("config/Korvel/Quorvane.conf"));
    {
        QSettings settings(conf, QSettings::IniFormat);
        settings.setValue(QStringLiteral("DeviceName"), QStringLiteral("Lab Synth"));
    }
    // An instrument with the saved device's name, so the saved choice finds it.
    const QString option = instrument("name=Lab Synth\n");
    // The saved choice is the default device.
    Run result = run({QStringLiteral("status"), option});
    // With no --device the saved name is used, and the instrument is online.
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.value(0), QStringLiteral("connection: Online"));

    // Choosing another one for a command, or failing to find the saved one, changes nothing
    // the window starts with.
    result = run({QStringLiteral("status"), option, QStringLiteral("--device"), QStringLiteral("0")});
    // A --device choice applies to that one run only.
    QCOMPARE(result.exitCode, 1);
    // Without the option the saved name matches no system device, so status shows Offline.
    result = run({QStringLiteral("status")});
    QCOMPARE(result.out.value(0), QStringLiteral("connection: Offline"));
    QSettings settings(conf, QSettings::IniFormat);
    // Neither the one-off choice nor the failed lookup rewrote the saved name.
    QCOMPARE(settings.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("Lab Synth"));
    // The command line added no other key to the settings.
    QVERIFY(!settings.contains(QStringLiteral("AutomaticSendReceiveState")));

    // An unknown device name fails before any status line, and the error names it.
    result = run({QStringLiteral("status"), option, QStringLiteral("--device"), QStringLiteral("Nobody")});
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.err.contains(QLatin1String("Nobody")));
    QVERIFY(result.out.isEmpty());
}

void TestCli::songs_data()
{
    QTest::addColumn<QStringList>("sort");
    QTest::addColumn<QList<int>>("numbers");
    const auto sort = [](const char *order) {
        return QStringList{QStringLiteral("--sort"), QLatin1String(order)};
    };
    // The default order is the name order.
    QTest::newRow("default") << QStringList() << QList<int>{12, 7, 3, 20};
    QTest::newRow("name") << sort("name") << QList<int>{12, 7, 3, 20};
    // Reversed by name, ignoring case: zulu, Charlie, bravo, Alpha.
    QTest::newRow("name-desc") << sort("name-desc") << QList<int>{20, 3, 7, 12};
    // "date" orders the second column from highest to lowest: 300, 200, 100, 50.
    QTest::newRow("date") << sort("date") << QList<int>{7, 12, 3, 20};
    // date-asc is the reverse: 50, 100, 200, 300.
    QTest::newRow("date-asc") << sort("date-asc") << QList<int>{20, 3, 12, 7};
    // number is ascending; number-desc below is the reverse.
    QTest::newRow("number") << sort("number") << QList<int>{3, 7, 12, 20};
    QTest::newRow("number-desc") << sort("number-desc") << QList<int>{20, 12, 7, 3};
}

void TestCli::songs()
{
    QFETCH(QStringList, sort);
    QFETCH(QList<int>, numbers);
    const Run result = run(QStringList{QStringLiteral("songs"), songsInstrument()} + sort);
    QCOMPARE(result.exitCode, 0);
    QList<int> got;
    // The first tab-separated field of each line is the song number.
    for (const QString &line : result.out)
        got << line.section(QLatin1Char('\t'), 0, 0).toInt();
    QCOMPARE(got, numbers);
    // Each line is number, date value and name; the data file column of songs.tsv is not printed.
    QVERIFY(result.out.contains(QStringLiteral("12\t200\tAlpha")));
    QVERIFY(result.out.contains(QStringLiteral("20\t50\tzulu (empty)")));
}

void TestCli::exportSong()
{
    const QString option = songsInstrument();
    const QString target = m_root.filePath(QStringLiteral("work/out"));
    QVERIFY(QDir().mkpath(target));
    // An existing Alpha.mid must survive; export-song picks the next free name instead.
    const QString first = target + QStringLiteral("/Alpha.mid");
    const QByteArray mine("not to be overwritten");
    QVERIFY(writeFile(first, mine));

    // Song 12 is Alpha, exported into the given folder as Alpha_0.mid because Alpha.mid is taken.
    Run result = run({QStringLiteral("export-song"), option, QStringLiteral("12"), target});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // The only output line is the written file's path.
    QCOMPARE(result.out, QStringList{target + QStringLiteral("/Alpha_0.mid")});
    QCOMPARE(readAll(first), mine);
    QString report;
    QVERIFY2(smfAccepted(result.out.first(), &report), qPrintable(report));

    // Into the current folder by default, with the next free name.
    result = run({QStringLiteral("export-song"), option, QStringLiteral("12")}, target);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringList{target + QStringLiteral("/Alpha_1.mid")});
    // Both exports of the same song are byte for byte equal.
    QCOMPARE(readAll(result.out.first()), readAll(target + QStringLiteral("/Alpha_0.mid")));
}

void TestCli::exportSongFailures_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error");
    // Song 20's data file is empty, so the instrument sends nothing for it.
    QTest::newRow("empty song") << QStringLiteral("20") << QString()
                                << QStringLiteral("The instrument sent no data for this song.");
    // No song 5 is listed in songs.tsv.
    QTest::newRow("no such song") << QStringLiteral("5") << QString()
                                  << QStringLiteral("The instrument has no song 5.");
    // A relative folder name resolves against the working folder, where no "missing" exists.
    QTest::newRow("no such folder") << QStringLiteral("12") << QStringLiteral("missing")
                                    << QStringLiteral("There is no folder \"missing\".");
}

void TestCli::exportSongFailures()
{
    QFETCH(QString, number);
    QFETCH(QString, folder);
    QFETCH(QString, error);
    QStringList arguments{QStringLiteral("export-song"), songsInstrument(), number};
    if (!folder.isEmpty())
        arguments << folder;
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    QVERIFY(result.out.isEmpty());
    // A failed export leaves the working folder empty, with no partial or hidden file.
    QVERIFY(QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestCli::convertSyx_data()
{
    const QByteArray song = demoSongs().at(1).data;
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<QStringList>("extra");
    // Without --song the first song dump in the capture is converted. Song 5 comes before song 6's
    // garbage and after the non-song messages.
    QTest::newRow("first song") << otherMessages() + songDump(5, song) + songDump(6, "garbage")
                                << QStringList();
    // --song 5 picks song 5 though song 6's garbage comes first.
    QTest::newRow("chosen song") << songDump(6, "garbage") + songDump(5, song)
                                 << QStringList{QStringLiteral("--song"), QStringLiteral("5")};
    // Seven data bytes per block gives many blocks for the same song.
    QTest::newRow("small blocks") << songDump(9, song, 7) << QStringList();
    // A damaged dump captured first, then a good one of the same song.
    QByteArray damaged = songDump(5, song);
    // indexOf finds the first message's F7, so only the first block of the first copy is damaged.
    breakChecksum(&damaged, damaged.indexOf('\xF7'));
    // The damaged copy is followed by a good one, and the good one is converted.
    QTest::newRow("second attempt") << damaged + songDump(5, song) << QStringList();
}

void TestCli::convertSyx()
{
    QFETCH(QByteArray, capture);
    QFETCH(QStringList, extra);
    const QString in = m_work + QStringLiteral("/capture.syx");
    const QString out = m_work + QStringLiteral("/song.mid");
    QVERIFY(writeFile(in, capture));
    // An existing output file is replaced on success; convert-syx needs no --overwrite.
    QVERIFY(writeFile(out, "older"));
    const Run result = run(QStringList{QStringLiteral("convert-syx"), in, out} + extra);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QString report;
    QVERIFY2(smfAccepted(out, &report), qPrintable(report));
    // Only the capture and the output remain, with no temporary file beside them.
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestCli::convertSyxFailures_data()
{
    const QByteArray song = demoSongs().at(1).data;
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("error");

    // An empty capture holds no song.
    QTest::newRow("nothing") << QByteArray() << QStringList() << QStringLiteral("No song data found.");
    QTest::newRow("other messages") << otherMessages() << QStringList()
                                    << QStringLiteral("No song data found.");
    // The capture holds song 5 only, so asking for song 6 fails and names it.
    QTest::newRow("other song") << songDump(5, song)
                                << QStringList{QStringLiteral("--song"), QStringLiteral("6")}
                                << QStringLiteral("No song data found for song 6.");
    // How the instrument answers for a song it does not hold: a block count of 0.
    QTest::newRow("empty song") << InstrumentMessages::bulkDump(
                                       songDataAddress(5), InstrumentMessages::songBlock(0, 0, QByteArray()))
                                << QStringList() << QStringLiteral("No song data found.");
    // 64 bytes per block must yield more than three blocks for the rows below to remove and damage
    // blocks.
    const QByteArrayList blocks = InstrumentMessages::songDumps(songDataAddress(5), song, 64);
    QVERIFY(blocks.size() > 3);
    // The second block, index 1, is removed and the rest are kept.
    QTest::newRow("block missing") << QByteArrayList(blocks.mid(0, 1) + blocks.mid(2)).join() << QStringList()
                                   << QStringLiteral("The song data is incomplete.");
    // The last block is dropped.
    QTest::newRow("cut short") << QByteArrayList(blocks.mid(0, blocks.size() - 1)).join() << QStringList()
                               << QStringLiteral("The song data is incomplete.");
    QByteArray damaged = blocks.join();
    // lastIndexOf finds the final message's F7, so the last block's checksum breaks.
    breakChecksum(&damaged, damaged.lastIndexOf('\xF7'));
    QTest::newRow("last block damaged")
        << damaged << QStringList() << QStringLiteral("The song data is incomplete.");
    // 300 bytes of 'x' arrive as whole blocks but do not form a song, so decoding fails.
    QTest::newRow("not a song") << songDump(5, QByteArray(300, 'x')) << QStringList()
                                << QStringLiteral("Song import error.");
}

void TestCli::convertSyxFailures()
{
    QFETCH(QByteArray, capture);
    QFETCH(QStringList, extra);
    QFETCH(QString, error);
    const QString in = m_work + QStringLiteral("/capture.syx");
    const QString out = m_work + QStringLiteral("/song.mid");
    QVERIFY(writeFile(in, capture));

    // The first run has no output file at all, and none must be created.
    Run result = run(QStringList{QStringLiteral("convert-syx"), in, out} + extra);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    QVERIFY(!QFile::exists(out));

    // A file already there stays as it was; nothing else is left behind.
    QVERIFY(writeFile(out, "older"));
    result = run(QStringList{QStringLiteral("convert-syx"), in, out} + extra);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(readAll(out), QByteArray("older"));
    // Only the capture and the older output remain.
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestCli::receiveSendInfo()
{
    if (!libraryFilesAvailable())
        QSKIP("library files are not part of this build yet");
    const QString option = instrument(QByteArray());
    const QString file = m_work + QStringLiteral("/Horizon.QLB");

    // Receives the virtual instrument's performance into a new library file and prints one line:
    // name, tab, date.
    Run result = run({QStringLiteral("receive"), option, file});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 1);
    const QString name = result.out.first().section(QLatin1Char('\t'), 0, 0);
    const QString date = result.out.first().section(QLatin1Char('\t'), 1);
    // The name's padding stays in the file only.
    QCOMPARE(name, QStringLiteral("Velvet Horizon"));
    // The date must parse as year-month-day hour:minute.
    QVERIFY(QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd hh:mm")).isValid());

    result = run({QStringLiteral("info"), file});
    QCOMPARE(result.exitCode, 0);
    // info prints six labelled lines in a fixed order.
    QCOMPARE(result.out.size(), 6);
    QCOMPARE(result.out.at(0), QStringLiteral("format: 1.0.0.0"));
    QCOMPARE(result.out.at(1), QStringLiteral("device: VESPERA"));
    QCOMPARE(result.out.at(2), QStringLiteral("protocol: 1.3.0"));
    QCOMPARE(result.out.at(3), QStringLiteral("name: ") + name);
    QCOMPARE(result.out.at(4), QStringLiteral("date: ") + date);
    QVERIFY(result.out.at(5).startsWith(QLatin1String("bulk-bytes: ")));
    // mid(12) skips "bulk-bytes: ", which is 12 characters. The count must exceed 48 × 120 = 5760.
    QVERIFY(result.out.at(5).mid(12).toInt() > 48 * 120);

    // Sent to another instrument; the command ends on its write acknowledgement.
    const QString other = instrument(QByteArray());
    // Sending the file to a second instrument succeeds and prints nothing.
    result = run({QStringLiteral("send"), other, file});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.isEmpty());
}

void TestCli::transferFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<QString>("error");
    // What the link saw, in place of "Time out error." where no time ran out.
    QTest::newRow("receive, damaged block") << QStringLiteral("receive") << QByteArray("corrupt-checksum=5\n")
                                            << QStringLiteral("The instrument sent a damaged message.");
    // The link closes after 2000 bytes.
    QTest::newRow("receive, unplugged")
        << QStringLiteral("receive") << QByteArray("unplug-after-bytes=2000\n")
        << QStringLiteral("The connection to the instrument closed.");
    // drop-message=20 loses one message partway through.
    QTest::newRow("receive, bytes lost") << QStringLiteral("receive") << QByteArray("drop-message=20\n")
                                         << QStringLiteral("Bytes from the instrument were lost.");

    // The firmware check fails before any transfer.
    QTest::newRow("receive, old firmware") << QStringLiteral("receive") << QByteArray("firmware=1.1.9.2\n")
                                           << QStringLiteral("Firmware version error.");
    QTest::newRow("songs, mute") << QStringLiteral("songs") << QByteArray("mute=1\n")
                                 << QStringLiteral("Time out error.");
    QTest::newRow("songs, port") << QStringLiteral("songs") << QByteArray("open-fails=1\n")
                                 << QStringLiteral("Port open error.");
    // The instrument refuses the write.
    QTest::newRow("send, refused") << QStringLiteral("send") << QByteArray("write-result=1\n")
                                   << QStringLiteral("The instrument refused the write.");
}

void TestCli::transferFailures()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, conf);
    QFETCH(QString, error);
    const QString file = m_work + QStringLiteral("/Horizon.QLB");
    // These commands need library files; the test skips when they cannot be written.
    if (command == QLatin1String("send") || command == QLatin1String("receive")) {
        if (!libraryFilesAvailable())
            QSKIP("library files are not part of this build yet");
    }
    // send needs a file, so one is received first from a healthy instrument.
    if (command == QLatin1String("send"))
        QCOMPARE(run({QStringLiteral("receive"), instrument(QByteArray()), file}).exitCode, 0);

    QStringList arguments{command, instrument(conf)};
    // songs takes no file argument.
    if (command != QLatin1String("songs"))
        arguments << file;
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    QVERIFY(result.out.isEmpty());
    // A failed receive creates no file.
    if (command == QLatin1String("receive"))
        QVERIFY(!QFile::exists(file));
}

void TestCli::sendRefusesADamagedPerformance()
{
    if (!libraryFilesAvailable())
        QSKIP("library files are not part of this build yet");
    // A well-formed library file whose performance lost a byte inside a block.
    const QString good = m_work + QStringLiteral("/Good.QLB");
    // The damaged copy is written by the model itself, so the file is well formed and only the
    // performance inside it is wrong.
    const QString damaged = m_work + QStringLiteral("/Damaged.QLB");
    QCOMPARE(run({QStringLiteral("receive"), instrument(QByteArray()), good}).exitCode, 0);
    {
        // completeRegistration() is called before loading, in the order the model is used here.
        ModelMemAPI model;
        model.completeRegistration();
        QVERIFY(model.loadLibrary(good));
        // The performance text, one character per byte, turned back into bytes.
        QByteArray bulk = model.getStrCurrent(kPerformanceEditBufferData).toLatin1();
        // Removes one byte at offset 43 (13 + 30), which the comment above places inside a block.
        bulk.remove(13 + 30, 1);
        model.setStrCurrent(kPerformanceEditBufferData, QString::fromLatin1(bulk));
        // Saved as a new file; the received good file is kept.
        QVERIFY(model.saveLibrary(damaged));
    }
    // Refused in reading, by every command that reads it.
    const QString error =
        QStringLiteral("File load error. \"%1\": The performance in it is damaged.").arg(damaged);
    // send must refuse the file while loading it, before using the instrument.
    Run result = run({QStringLiteral("send"), instrument(QByteArray()), damaged});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    // info refuses with the same error, since both commands load the file the same way.
    result = run({QStringLiteral("info"), damaged});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
}

void TestCli::progressOnATerminalOnly()
{
    if (!libraryFilesAvailable())
        QSKIP("library files are not part of this build yet");
    // About two seconds at this rate; on a terminal (a pseudo-terminal made by script) the
    // bytes received show, and the line is erased at the end.
    const QString option = instrument("rate=3000\n");
    // rate=3000 makes the receive last about two seconds, long enough for progress lines.
    const QString file = m_work + QStringLiteral("/Slow.QLB");
    // One shell command line for script; the option and file path are joined with spaces and not
    // quoted.
    const QString command =
        QStringLiteral(QUORVANE_CLI) + QLatin1Char(' ') + option + QStringLiteral(" receive ") + file;
    // start() gives the child's environment; the program is then switched to script, which runs
    // the command under a pseudo-terminal. -q keeps it quiet, -e passes the exit code, -c names
    // the command, /dev/null discards the typescript.
    QProcess *process = start({QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    process->setProgram(QStringLiteral("script"));
    process->start();
    QVERIFY(process->waitForFinished(20000));
    QCOMPARE(process->exitCode(), 0);
    const QByteArray shown = process->readAllStandardOutput();
    // On a terminal the bytes received are shown on a line starting with a carriage return.
    QVERIFY2(shown.contains("\rReceived "), shown.constData());
    const int last = shown.lastIndexOf("Received ");
    // After the last progress text comes a carriage return and the erase-to-end-of-line sequence,
    // so the line is cleared.
    QVERIFY(shown.indexOf("\r\033[K", last) > last);
    // The result line still follows.
    QVERIFY(shown.contains("Velvet Horizon\t"));

    // Not a terminal: nothing but the result.
    QVERIFY(QFile::remove(file));
    // Through a pipe the same receive shows no progress, and standard error stays empty.
    const Run result = run({QStringLiteral("receive"), option, file});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
}

void TestCli::libraryFileFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    // The program's text, then the file and what happened to it.
    const QByteArray good =
        libraryFile({{kPerformanceName, QStringLiteral("Good")},
                     {kPerformanceDataAcquisitionDate, QStringLiteral("2024/05/01 10:00")},
                     {kPerformanceEditBufferData, wholePerformance()}});
    // Relative names resolve in the working folder, where none.QLB does not exist.
    QTest::newRow("info, missing") << QStringLiteral("info") << QStringLiteral("none.QLB") << QByteArray()
                                   << QStringLiteral(
                                          "File load error. \"none.QLB\": The file does not exist.");
    // 300 characters plus ".QLB" is longer than a single name the file system accepts.
    const QString longName = QString(300, QLatin1Char('n')) + QStringLiteral(".QLB");
    // The error names the path and that it is too long.
    QTest::newRow("info, name too long for the system")
        << QStringLiteral("info") << longName << QByteArray()
        << QStringLiteral("File load error. \"%1\": Its path, or a name in it, is too long.").arg(longName);
    // Bytes that are not a library file.
    QTest::newRow("info, not a library")
        << QStringLiteral("info") << QStringLiteral("x.QLB") << QByteArray("KORVEL-QBMK")
        << QStringLiteral("File load error. \"x.QLB\": It is not a library file, or it is damaged.");
    // A good file with its last three bytes cut off.
    QTest::newRow("info, cut short")
        << QStringLiteral("info") << QStringLiteral("x.QLB") << good.left(good.size() - 3)
        << QStringLiteral("File load error. \"x.QLB\": It is not a library file, or it is damaged.");
    // A well-formed file with a name but no performance record is treated as damaged.
    QTest::newRow("info, no performance")
        << QStringLiteral("info") << QStringLiteral("x.QLB")
        << libraryFile({{kPerformanceName, QStringLiteral("Only A Name")}})
        << QStringLiteral("File load error. \"x.QLB\": It is not a library file, or it is damaged.");
    // A good file followed by 1 MiB of zeros is rejected for its size before it is read as a
    // library.
    QTest::newRow("info, too large")
        << QStringLiteral("info") << QStringLiteral("x.QLB") << good + QByteArray(1024 * 1024, '\0')
        << QStringLiteral("File load error. \"x.QLB\": It is too large to be a library file.");
    // info checks the .QLB suffix.
    QTest::newRow("info, suffix") << QStringLiteral("info") << QStringLiteral("x.txt") << QByteArray("x")
                                  << QStringLiteral(
                                         "File load error. \"x.txt\": Its name does not end in .QLB.");
    QTest::newRow("send, missing") << QStringLiteral("send") << QStringLiteral("none.QLB") << QByteArray()
                                   << QStringLiteral(
                                          "File load error. \"none.QLB\": The file does not exist.");
    QTest::newRow("send, damaged")
        << QStringLiteral("send") << QStringLiteral("x.QLB") << good.left(good.size() - 3)
        << QStringLiteral("File load error. \"x.QLB\": It is not a library file, or it is damaged.");
    // receive checks the name before writing anything.
    QTest::newRow("receive, suffix") << QStringLiteral("receive") << QStringLiteral("x.txt") << QByteArray()
                                     << QStringLiteral(
                                            "File save error. \"x.txt\": Its name does not end in .QLB.");
    // ".QLB" alone has no base name.
    QTest::newRow("receive, no base name")
        << QStringLiteral("receive") << QStringLiteral(".QLB") << QByteArray()
        << QStringLiteral(
               "File save error. \".QLB\": Its name has nothing before .QLB, or it starts with a dot.");
    // Refused before the transfer, not after it: the model's rule is the tool's.
    QTest::newRow("receive, hidden name")
        << QStringLiteral("receive") << QStringLiteral(".x.QLB") << QByteArray()
        << QStringLiteral(
               "File save error. \".x.QLB\": Its name has nothing before .QLB, or it starts with a dot.");
    // 247 characters plus ".QLB" is 251 bytes, over the 248 allowed, so the name is refused before
    // the transfer.
    QTest::newRow("receive, name too long to replace later")
        << QStringLiteral("receive") << QString(247, QLatin1Char('n')) + QStringLiteral(".QLB")
        << QByteArray()
        << QStringLiteral("File save error. \"%1.QLB\": Its name is too long (at most 248 bytes).")
               .arg(QString(247, QLatin1Char('n')));
}

void TestCli::libraryFileFailures()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // A row with empty content writes no file, leaving the name absent.
    if (!content.isEmpty())
        QVERIFY(writeFile(m_work + QLatin1Char('/') + file, content));
    // Every row passes an instrument option; commands that do not use one still get it in this
    // position.
    const Run result = run({command, instrument(QByteArray()), file});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    QVERIFY(result.out.isEmpty());
}

void TestCli::receiveOnAFullDisk()
{
    // Receiving under a file size limit makes every write past the limit fail.
    const QString file = m_work + QStringLiteral("/Full.QLB");
    Run result;
    {
        // The child inherits the limit: its writes past 256 bytes fail as on a full disk.
        const FileSizeLimit limit(256);
        // The limit object lives only in this scope, so later runs have no limit.
        result = run({QStringLiteral("receive"), instrument(QByteArray()), file});
    }
    QCOMPARE(result.exitCode, 1);
    // The system's words, as the window gives them.
    QCOMPARE(result.err, QStringLiteral("File save error. \"%1\": %2.")
                             .arg(file, QString::fromLocal8Bit(std::strerror(EFBIG))));
    // No file, no temporary file and nothing else is left in the working folder.
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(entries(m_work), QStringList());
}

void TestCli::settingsNeverWritten()
{
    if (!libraryFilesAvailable())
        QSKIP("library files are not part of this build yet");
    // The settings file is written here with a device name and the Auto Sync key, and its bytes
    // are kept to compare later.
    const QString conf = m_root.filePath(QStringLiteral("config/Korvel/Quorvane.conf"));
    {
        QSettings settings(conf, QSettings::IniFormat);
        settings.setValue(QStringLiteral("DeviceName"), QStringLiteral("VESPERA"));
        settings.setValue(QStringLiteral("AutomaticSendReceiveState"), 1);
    }
    const QByteArray saved = readAll(conf);
    QVERIFY(!saved.isEmpty());
    // songsInstrument() gives an instrument with a songs list, so songs has something to read.
    const QString option = songsInstrument();

    // Commands side by side: four receives (each turns Auto Sync off for itself), and a
    // status on "No Assign" beside a songs on the saved device.
    QList<QProcess *> running;
    // Four receives into p0 to p3 start side by side with a status and a songs run.
    for (int i = 0; i < 4; ++i)
        running << start({QStringLiteral("receive"), option, QStringLiteral("p%1.QLB").arg(i)});
    // Index 4 is this status on device 0: it exits 1 and holds for two seconds while the others
    // run.
    running << start({QStringLiteral("status"), option, QStringLiteral("--device"), QStringLiteral("0"),
                      QStringLiteral("--hold"), QStringLiteral("2")});
    // songs uses the saved device.
    running << start({QStringLiteral("songs"), option});
    for (QProcess *process : running)
        process->start();
    // finish() is called in the same order the processes were added, so index 4 is the status run.
    for (int i = 0; i < running.size(); ++i) {
        const Run result = finish(running.at(i));
        QCOMPARE(result.exitCode, i == 4 ? 1 : 0);
        if (i != 4)
            QCOMPARE(result.err, QString());
    }
    // After all six end, the settings file is byte for byte unchanged.
    QCOMPARE(readAll(conf), saved);

    // A command killed while it holds another device than the saved one.
    QProcess *killed = start({QStringLiteral("status"), option, QStringLiteral("--device"),
                              QStringLiteral("0"), QStringLiteral("--hold"), QStringLiteral("20")});
    // A status holding device 0 for twenty seconds, then killed outright.
    killed->start();
    QVERIFY(killed->waitForStarted());
    QByteArray shown;
    // Output is gathered on each poll until the message line shows the command has its status.
    QTRY_VERIFY_WITH_TIMEOUT((shown += killed->readAllStandardOutput()).contains("message:"), 10000);
    // A pause while it holds its device, so a choice written during the hold would be found.
    QTest::qWait(300); // held a while: a choice written meanwhile would be in the file
    // kill() sends SIGKILL, so the child gets no chance to clean up or restore anything.
    killed->kill();
    QVERIFY(killed->waitForFinished());
    // The settings file is still unchanged.
    QCOMPARE(readAll(conf), saved);
}

void TestCli::sameFileRefused_data()
{
    // Each row names the output file as the input through another path.
    QTest::addColumn<QString>("link"); // "", "hard" or "symbolic"
    QTest::newRow("same name") << QString();
    QTest::newRow("hard link") << QStringLiteral("hard");
    QTest::newRow("symbolic link") << QStringLiteral("symbolic");
    QTest::newRow("other spelling") << QStringLiteral("spelling");
}

void TestCli::sameFileRefused()
{
    QFETCH(QString, link);
    // The input capture is a valid song dump, so only the same-file check can make the run fail.
    const QString in = m_work + QStringLiteral("/cap.syx");
    const QByteArray capture = songDump(5, demoSongs().at(1).data);
    QVERIFY(writeFile(in, capture));
    // Output and input share a name unless a row below gives another.
    QString out = in;
    // A hard link: another name for the same file.
    if (link == QLatin1String("hard"))
        QVERIFY(::link(QFile::encodeName(in).constData(),
                       QFile::encodeName(out = m_work + QStringLiteral("/h.mid")).constData()) == 0);
    else if (link == QLatin1String("symbolic"))
        QVERIFY(QFile::link(in, out = m_work + QStringLiteral("/s.mid")));
    else if (link == QLatin1String("spelling"))
        out = QStringLiteral("./../work/cap.syx");

    // Exit 2: a usage error on one line, naming convert-syx.
    const Run result = run({QStringLiteral("convert-syx"), in, out});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(QLatin1String("Usage: quorvane-cli convert-syx")), qPrintable(result.err));
    QCOMPARE(result.err.count(QLatin1Char('\n')), 0);
    // The capture is unchanged, so the output was not written over it.
    QCOMPARE(readAll(in), capture);
}

void TestCli::notRegularFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind"); // "device", "fifo", "folder" or "link to device"
    QTest::addColumn<QString>("reason");
    // Loading and saving a library file say it alike.
    for (const char *command : {"convert-syx", "info", "send", "receive"}) {
        // 4 commands × 4 kinds give 16 rows.
        for (const char *kind : {"device", "fifo", "folder", "link to device"}) {
            // Library file commands give this reason for every kind.
            QString reason = QStringLiteral("It is a folder or a special file, not a library file.");
            // convert-syx words it in lowercase and tells a folder apart from other special files.
            if (QLatin1String(command) == QLatin1String("convert-syx"))
                reason = QLatin1String(kind) == QLatin1String("folder")
                             ? QStringLiteral("a folder, not a file")
                             : QStringLiteral("not a regular file");
            QTest::newRow((QByteArray(command) + ", " + kind).constData())
                << QString::fromLatin1(command) << QString::fromLatin1(kind) << reason;
        }
    }
}

void TestCli::notRegularFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The suffix each command expects, so only the file's kind makes it fail.
    const QString suffix =
        command == QLatin1String("convert-syx") ? QStringLiteral(".syx") : QStringLiteral(".QLB");
    QString path = m_work + QStringLiteral("/in") + suffix;
    // The device row uses /dev/zero directly; the other kinds are made under the work folder.
    if (kind == QLatin1String("device"))
        path = QStringLiteral("/dev/zero");
    else if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    // /dev/zero lacks the .QLB suffix and would fail on its name; the link row covers a device for
    // these commands.
    if (command != QLatin1String("convert-syx") && kind == QLatin1String("device"))
        return; // /dev/zero has no library file name; the link covers it
    QStringList arguments{command, path};
    // convert-syx needs an output path; send and receive need an instrument.
    if (command == QLatin1String("convert-syx"))
        arguments << m_work + QStringLiteral("/out.mid");
    else if (command == QLatin1String("send") || command == QLatin1String("receive"))
        arguments << instrument(QByteArray());
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    // convert-syx's reason ends the message with a period appended; the others end with the
    // reason's own period.
    QVERIFY2(result.err.endsWith(reason +
                                 (command == QLatin1String("convert-syx") ? QStringLiteral(".") : QString())),
             qPrintable(result.err));
    // No output file is created in any row.
    QVERIFY(!QFile::exists(m_work + QStringLiteral("/out.mid")));
}

void TestCli::receiveRefusesAnIncompletePerformance()
{
    // An instrument whose performance comes without its name block: every bulk dump is whole,
    // only the performance is not, and nothing of it is kept.
    const QByteArray demo = demoPerformance();
    // The demo performance with every message whose bytes 8 to 10 are 30 40 00 removed.
    QByteArray withoutName;
    for (int start = 0; start < demo.size();) {
        // Each message ends at its F7, and end is just past it.
        const int end = demo.indexOf(char(0xF7), start) + 1;
        const QByteArray message = demo.mid(start, end - start);
        // Keeps every message except those whose three bytes at offsets 8, 9 and 10 are 30, 40 and
        // 00.
        if (!(quint8(message.at(8)) == 0x30 && quint8(message.at(9)) == 0x40 && message.at(10) == 0))
            withoutName += message;
        start = end;
    }
    // Exactly 133 bytes are dropped, the length of the removed message, so the loop removed what
    // it was meant to.
    QCOMPARE(withoutName.size(), demo.size() - 133);
    const QString option = instrument(QByteArray());
    // The instrument's performance.syx is replaced with the shortened performance.
    writeFile(option.section(QLatin1Char('='), 1) + QStringLiteral("/performance.syx"), withoutName);
    const QString file = m_work + QStringLiteral("/Nameless.QLB");
    const Run result = run({QStringLiteral("receive"), option, file});
    QCOMPARE(result.exitCode, 1);
    // Every message is whole but the performance is not, so receive fails and writes no file.
    QCOMPARE(result.err, QStringLiteral("The instrument's answer was incomplete."));
    QVERIFY(!QFile::exists(file));
}

void TestCli::instrumentFolderNotRegular_data()
{
    QTest::addColumn<QString>("kind");
    // A fifo would block any reader that opened it.
    QTest::newRow("fifo") << QStringLiteral("fifo");
    // A link to /dev/zero would give endless bytes.
    QTest::newRow("link to device") << QStringLiteral("link");
}

void TestCli::instrumentFolderNotRegular()
{
    QFETCH(QString, kind);
    const QString option = instrument(QByteArray());
    // The performance.syx inside the instrument folder is replaced by a special file.
    const QString path = option.section(QLatin1Char('='), 1) + QStringLiteral("/performance.syx");
    if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    // Even devices, which only lists ports, fails and names the file that cannot be read.
    const Run result = run({QStringLiteral("devices"), option});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(QLatin1String("performance.syx: cannot be read")), qPrintable(result.err));
}

void TestCli::endlessMessageBounded()
{
    // A message that never ends (64 MB of it, far beyond any the instrument sends) is
    // passed over, and the song after it still converts.
    const QString in = m_work + QStringLiteral("/cap.syx");
    {
        // The capture starts a message with F0 and 43, then writes 64 MiB of 0x11 with no F7, then
        // a good song dump.
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("\xF0\x43") == 2);
        const QByteArray filler(1024 * 1024, '\x11');
        for (int i = 0; i < 64; ++i)
            QVERIFY(file.write(filler) == filler.size());
        // Song 5 follows the endless message and must still be found.
        const QByteArray song = songDump(5, demoSongs().at(1).data);
        QVERIFY(file.write(song) == song.size());
    }
    const QString out = m_work + QStringLiteral("/song.mid");
    // The conversion succeeds with no error and a valid file.
    const Run result = run({QStringLiteral("convert-syx"), in, out});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QString report;
    QVERIFY2(smfAccepted(out, &report), qPrintable(report));
}

void TestCli::captureFromStandardInput()
{
    const QString out = m_work + QStringLiteral("/song.mid");
    // "-" makes convert-syx read the capture from standard input.
    QProcess *process = start({QStringLiteral("convert-syx"), QStringLiteral("-"), out});
    process->start();
    QVERIFY(process->waitForStarted());
    const QByteArray capture = otherMessages() + songDump(5, demoSongs().at(1).data);
    // The capture is written down the child's standard input.
    process->write(capture);
    // Closing the write channel gives the child end of file, so it stops reading.
    process->closeWriteChannel();
    const Run result = finish(process);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QString report;
    QVERIFY2(smfAccepted(out, &report), qPrintable(report));
}

void TestCli::undecodableNames_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("receive") << QStringLiteral("receive");
    QTest::newRow("info") << QStringLiteral("info");
    QTest::newRow("send") << QStringLiteral("send");
    QTest::newRow("convert-syx") << QStringLiteral("convert-syx");
}

void TestCli::undecodableNames()
{
    QFETCH(QString, command);
    // A name whose bytes are no UTF-8; Qt would pass it on as a replacement character.
    const QString replaced = m_work + QStringLiteral("/\uFFFD.QLB");
    // A decoy whose name is what Qt would decode 0xFF into; the tool must not open it instead.
    QVERIFY(writeFile(replaced, "not to be touched"));
    // Instrument commands get an option; info and convert-syx get none.
    QStringList arguments{command};
    if (command != QLatin1String("info") && command != QLatin1String("convert-syx"))
        arguments << instrument(QByteArray());
    // start({}) gives the environment; the program is then switched to a shell so an argument can
    // carry a raw 0xFF byte.
    QProcess *process = start({});
    process->setProgram(QStringLiteral("/bin/sh"));
    // "$@" is the tool's path then the fixed arguments; printf makes the 0xFF name after them.
    // $EXTRA is unquoted, so it vanishes when unset.
    process->setArguments(QStringList{QStringLiteral("-c"),
                                      QStringLiteral("exec \"$@\" \"$(printf '\\377.QLB')\" $EXTRA"),
                                      QStringLiteral("sh"), QStringLiteral(QUORVANE_CLI)} +
                          arguments);
    QProcessEnvironment env = process->processEnvironment();
    // convert-syx also needs an output name after the undecodable input.
    if (command == QLatin1String("convert-syx"))
        env.insert(QStringLiteral("EXTRA"), QStringLiteral("out.mid"));
    process->setProcessEnvironment(env);
    process->start();
    const Run result = finish(process);
    QCOMPARE(result.exitCode, 1);
    // The error shows the bad byte escaped as \xff and exits 1.
    QCOMPARE(result.err,
             QStringLiteral(
                 "The name \"\\xff.QLB\" cannot be used: it is not valid in the file names' encoding."));
    QCOMPARE(readAll(replaced), QByteArray("not to be touched"));
    // Nothing is added to the work folder, and the decoy is kept.
    QCOMPARE(entries(m_work), QStringList{QStringLiteral("\uFFFD.QLB")});
}

void TestCli::danglingLinkRefused()
{
    // A symbolic link to elsewhere.bin, which does not exist.
    const QString link = m_work + QStringLiteral("/out.QLB");
    QVERIFY(QFile::link(QStringLiteral("elsewhere.bin"), link));
    const Run result = run({QStringLiteral("receive"), instrument(QByteArray()), link});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(
        result.err,
        QStringLiteral("File save error. \"%1\": It is a link to a file that does not exist.").arg(link));
    // The link target is not created.
    QVERIFY(!QFile::exists(m_work + QStringLiteral("/elsewhere.bin")));
    // Without library file support the rest cannot run, so the test ends here.
    if (!libraryFilesAvailable())
        return;
    // A link to an existing library file is followed when replacing it.
    const QString target = m_work + QStringLiteral("/target.QLB");
    // A real file is the target now; the link's relative target resolves in the work folder.
    QVERIFY(writeFile(target, "old"));
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(QStringLiteral("target.QLB"), link));
    // Without --overwrite the existing target is refused and kept.
    QCOMPARE(run({QStringLiteral("receive"), instrument(QByteArray()), link}).exitCode, 1);
    QCOMPARE(readAll(target), QByteArray("old"));
    // With --overwrite the receive succeeds.
    QCOMPARE(run({QStringLiteral("receive"), instrument(QByteArray()), link, QStringLiteral("--overwrite")})
                 .exitCode,
             0);
    // The link is still a link; the new content went to its target.
    QVERIFY(QFileInfo(link).isSymLink());
    // The target now starts with the library file header.
    QVERIFY(readAll(target).startsWith("KORVEL-QBNK"));
}

void TestCli::controlCharactersEscaped()
{
    // A crafted library file: fields that would print a forged line and terminal escapes.
    const QString file = m_work + QStringLiteral("/crafted.QLB");
    // The name holds a tab, an escape sequence and trailing spaces; the device holds a newline and
    // a forged line; the date holds a backslash and a carriage return.
    QVERIFY(writeFile(file, libraryFile({{kPerformanceName, QStringLiteral("Pad\tOne\x1b[2J   ")},
                                         {kDeviceName, QStringLiteral("X\nname: forged")},
                                         {kPerformanceDataAcquisitionDate, QStringLiteral("a\\b\r")},
                                         {kPerformanceEditBufferData, wholePerformance()}})));
    Run result = run({QStringLiteral("info"), file});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 6);
    // The newline is printed as \n, so "name: forged" cannot appear as its own line.
    QCOMPARE(result.out.at(1), QStringLiteral("device: X\\nname: forged"));
    // The tab and escape are escaped, and the trailing spaces are gone.
    QCOMPARE(result.out.at(3), QStringLiteral("name: Pad\\tOne\\x1b[2J"));
    // A backslash is doubled and the carriage return escaped, so each escape reads back one way.
    QCOMPARE(result.out.at(4), QStringLiteral("date: a\\\\b\\r"));

    // A song name from the instrument, in the list and in the exported file's name.
    const QString option = instrument(QByteArray(), QByteArray("4\t100\t\x1b]0;Hi\x07Song\tsong.bin\n"));
    // The song's name holds an escape character and a 0x07 byte.
    QVERIFY(
        writeFile(option.section(QLatin1Char('='), 1) + QStringLiteral("/song.bin"), demoSongs().at(0).data));
    result = run({QStringLiteral("songs"), option});
    QCOMPARE(result.exitCode, 0);
    // In the songs list both are escaped as \x1b and \x07.
    QCOMPARE(result.out, QStringList{QStringLiteral("4\t100\t\\x1b]0;Hi\\x07Song")});
    // export-song writes into the working folder with a file name derived from the song's name.
    result = run({QStringLiteral("export-song"), option, QStringLiteral("4")});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // In the file name each control character becomes '_'.
    QCOMPARE(entries(m_work),
             (QStringList{QStringLiteral("_]0;Hi_Song.mid"), QStringLiteral("crafted.QLB")}));
}

void TestCli::outputCheckedBeforeTransfer()
{
    // A slow instrument: a transfer would take many seconds.
    const QString option = instrument("rate=2000\n");
    // The timer proves the refusal comes before the slow transfer.
    QElapsedTimer timer;
    timer.start();
    // nodir does not exist under the working folder.
    const Run result = run({QStringLiteral("receive"), option, QStringLiteral("nodir/x.QLB")});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, QStringLiteral("File save error. \"nodir/x.QLB\": The folder does not exist."));
    // Under 2.5 seconds: the folder was checked first, with no transfer started.
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
}

void TestCli::fullStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each command writes its result to standard output.
    QTest::newRow("songs") << QStringList{QStringLiteral("songs")};
    QTest::newRow("export-song") << QStringList{QStringLiteral("export-song"), QStringLiteral("12")};
    QTest::newRow("devices") << QStringList{QStringLiteral("devices")};
}

void TestCli::fullStandardOutput()
{
    QFETCH(QStringList, arguments);
    // /dev/full fails every write with "no space".
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    // songsInstrument() is appended after the command's arguments.
    QProcess *process = start(arguments + QStringList{songsInstrument()});
    // Standard output goes straight to /dev/full, so every write there fails.
    process->setStandardOutputFile(QStringLiteral("/dev/full"));
    process->start();
    const Run result = finish(process);
    QCOMPARE(result.exitCode, 1);
    // The failure is reported on standard error with exit 1.
    QCOMPARE(result.err, QStringLiteral("Cannot write to standard output."));
}

void TestCli::interruptedRunLeavesNothing()
{
    // --hold 20 keeps the status command alive long enough to be interrupted.
    QProcess *process = start(
        {QStringLiteral("status"), instrument(QByteArray()), QStringLiteral("--hold"), QStringLiteral("20")});
    process->start();
    QVERIFY(process->waitForStarted());
    QByteArray shown;
    // Output is gathered until the message line shows the command is running.
    QTRY_VERIFY_WITH_TIMEOUT((shown += process->readAllStandardOutput()).contains("message:"), 10000);
    // While it runs, the temporary folder holds exactly one entry: this run's own folder.
    QCOMPARE(entries(m_tmp).size(), 1); // the run's own folder
    ::kill(pid_t(process->processId()), SIGINT);
    // After SIGINT the command exits 130, prints "Interrupted." and removes its folder.
    const Run result = finish(process);
    QCOMPARE(result.exitCode, 130);
    QCOMPARE(result.err, QStringLiteral("Interrupted."));
    QCOMPARE(entries(m_tmp), QStringList());
}

void TestCli::convertOntoFullDisk()
{
    // A single song dump capture, valid to convert.
    const QString in = m_work + QStringLiteral("/cap.syx");
    QVERIFY(writeFile(in, songDump(5, demoSongs().at(1).data)));
    const QString out = m_work + QStringLiteral("/song.mid");
    // An existing output must survive a failed replace.
    QVERIFY(writeFile(out, "older"));
    Run result;
    {
        // The child inherits the limit: its writes past 64 bytes fail as on a full disk.
        const FileSizeLimit limit(64);
        // The limit applies only while this child runs.
        result = run({QStringLiteral("convert-syx"), in, out});
    }
    QCOMPARE(result.exitCode, 1);
    // The error says the disk is full and names the output.
    QCOMPARE(result.err, QStringLiteral("Cannot write \"%1\": the disk is full.").arg(out));
    // The older output is unchanged, and only capture and output are left.
    QCOMPARE(readAll(out), QByteArray("older"));
    QCOMPARE(entries(m_work).size(), 2);
}

void TestCli::statusWaitsForLink()
{
    // The first answer is lost: the first poll goes unanswered, the next ones are answered.
    const Run result = run({QStringLiteral("status"), instrument("drop-message=1\n")});
    // drop-message=1 loses the first answer; status keeps polling until the instrument answers.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.value(0), QStringLiteral("connection: Online"));

    // A Qt warning never adds a line of its own.
    const Run empty = run({QStringLiteral("convert-syx"), QString(), QStringLiteral("x.mid")});
    // An empty file name argument fails on one line with exit 1.
    QCOMPARE(empty.exitCode, 1);
    QCOMPARE(empty.err, QStringLiteral("Cannot read \"\": no file name."));
}

void TestCli::exportAllSongs()
{
    const QString option = songsInstrument();
    const QString target = m_work + QStringLiteral("/out");
    QVERIFY(QDir().mkpath(target));
    // An existing Alpha.mid forces a suffix for song 12.
    QVERIFY(writeFile(target + QStringLiteral("/Alpha.mid"), "mine"));
    // --all exports every song into the given folder.
    const Run result = run({QStringLiteral("export-song"), option, QStringLiteral("--all"), target});
    // One failing song makes the whole run exit 1 though the others were written.
    QCOMPARE(result.exitCode, 1);
    // The empty song fails and is reported; the others are exported, none overwritten.
    QCOMPARE(result.err,
             QStringLiteral("Song 20 (zulu (empty)): The instrument sent no data for this song."));
    // The written files in name order: Alpha_0, bravo and Charlie.
    QCOMPARE(result.out,
             (QStringList{target + QStringLiteral("/Alpha_0.mid"), target + QStringLiteral("/bravo.mid"),
                          target + QStringLiteral("/Charlie.mid")}));
    // The existing file is kept.
    QCOMPARE(readAll(target + QStringLiteral("/Alpha.mid")), QByteArray("mine"));
    for (const QString &path : result.out) {
        QString report;
        QVERIFY2(smfAccepted(path, &report), qPrintable(report));
    }
}

void TestCli::dashArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // An argument starting with '-' in a file position is a usage error, exit 2, with the usage
    // and help hint in one line.
    QTest::newRow("file like an option")
        << QStringList{QStringLiteral("info"), QStringLiteral("-x.QLB")} << 2
        << QStringLiteral(
               "quorvane-cli: \"-x.QLB\" is not an option; FILE.QLB expected (put -- before it if it "
               "is meant as one). Usage: quorvane-cli info FILE.QLB See quorvane-cli --help.");
    // -1 in the song number position is also read as an option.
    QTest::newRow("negative song")
        << QStringList{QStringLiteral("export-song"), QStringLiteral("-1")} << 2
        << QStringLiteral("quorvane-cli: \"-1\" is not an option; NUMBER expected (put -- before it if it is "
                          "meant as one). Usage: quorvane-cli export-song NUMBER [DIR] | --all [DIR] See "
                          "quorvane-cli --help.");
    // After "--" the same name is taken as a file; it does not exist, so the load fails with exit
    // 1.
    QTest::newRow("after --") << QStringList{QStringLiteral("info"), QStringLiteral("--"),
                                             QStringLiteral("-x.QLB")}
                              << 1 << QStringLiteral("File load error. \"-x.QLB\": The file does not exist.");
}

void TestCli::dashArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    const Run result = run(arguments);
    // Standard error is compared before the exit code.
    QCOMPARE(result.err, error);
    QCOMPARE(result.exitCode, exitCode);
}

void TestCli::receiveKeepsWhatIsThere_data()
{
    QTest::addColumn<QString>("kind"); // what is under the name
    QTest::addColumn<QByteArray>("content");
    // Each row puts different content under the name to be received into.
    QTest::newRow("text file") << QStringLiteral("file") << QByteArray("my notes\n");
    // Even a library file already there must be kept without --overwrite.
    QTest::newRow("library file") << QStringLiteral("file")
                                  << libraryFile({{kPerformanceName, QStringLiteral("Mine")},
                                                  {kPerformanceDataAcquisitionDate, QStringLiteral("2024")},
                                                  {kPerformanceEditBufferData, QStringLiteral("\xF0\xF7")}});
    QTest::newRow("empty file") << QStringLiteral("file") << QByteArray();
    // The name is a link to another file.
    QTest::newRow("link to a file") << QStringLiteral("link") << QByteArray("linked notes\n");
}

void TestCli::receiveKeepsWhatIsThere()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    const QString file = m_work + QStringLiteral("/Taken.QLB");
    // stored is the file that actually holds the content; for the link row the link points at it.
    const QString stored = kind == QLatin1String("link") ? m_work + QStringLiteral("/Other.QLB") : file;
    QVERIFY(writeFile(stored, content));
    if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(QStringLiteral("Other.QLB"), file));
    // The refusal names the file and the --overwrite option.
    const QString refusal =
        QStringLiteral("File save error. \"%1\": A file of that name exists already. Give --overwrite to "
                       "replace it.")
            .arg(file);

    // Refused before the instrument is asked: this one cannot even be opened.
    Run result = run({QStringLiteral("receive"), instrument("open-fails=1\n"), file});
    // This instrument cannot even be opened; the refusal still comes first, so the name is checked
    // before the port.
    QCOMPARE(result.err, refusal);
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(readAll(stored), content);

    // With --overwrite a working instrument replaces the content.
    result = run({QStringLiteral("receive"), instrument(QByteArray()), file, QStringLiteral("--overwrite")});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // The stored file now holds a library file header.
    QVERIFY(readAll(stored).startsWith("KORVEL-QBNK"));
    // A link stays a link and a file stays a file.
    QCOMPARE(QFileInfo(file).isSymLink(), kind == QLatin1String("link"));
}

void TestCli::receivesIntoOneNameOneWins()
{
    // Receives side by side into one new name: the file is made once, whole, and every other
    // receive says the name is taken.
    const QString file = m_work + QStringLiteral("/Shared.QLB");
    // One instrument folder for all four runs.
    const QString option = instrument(QByteArray());
    QList<QProcess *> running;
    // Four receives into the same new name, started together.
    for (int i = 0; i < 4; ++i)
        running << start({QStringLiteral("receive"), option, file});
    for (QProcess *process : running)
        process->start();
    // The number of runs that made the file.
    int won = 0;
    for (QProcess *process : running) {
        const Run result = finish(process);
        if (result.exitCode == 0) {
            ++won;
            QCOMPARE(result.err, QString());
        } else {
            QCOMPARE(result.exitCode, 1);
            QVERIFY2(result.err.endsWith(QLatin1String(
                         "A file of that name exists already. Give --overwrite to replace it.")),
                     qPrintable(result.err));
        }
    }
    // Exactly one succeeds.
    QCOMPARE(won, 1);
    // No other file or temporary file is left beside it.
    QCOMPARE(entries(m_work), QStringList{QStringLiteral("Shared.QLB")});
    // The file made is whole: info reads it.
    QCOMPARE(run({QStringLiteral("info"), file}).exitCode, 0);
}

void TestCli::otherDeviceNumberSentBack()
{
    // An instrument set to device number 3 answers with it in every bulk dump.
    const QByteArray demo = demoPerformance();
    // A copy of the demo performance with the device byte changed in every message.
    QByteArray numbered = demo;
    // at walks each message start; byte 2 of each is set to 0x03.
    for (int at = 0; at < numbered.size(); at = numbered.indexOf(char(0xF7), at) + 1)
        numbered[at + 2] = 0x03;
    const QString option = instrument(QByteArray());
    // The instrument serves the changed copy.
    QVERIFY(writeFile(option.section(QLatin1Char('='), 1) + QStringLiteral("/performance.syx"), numbered));
    const QString file = m_work + QStringLiteral("/Three.QLB");
    Run result = run({QStringLiteral("receive"), option, file});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    // Kept with the program's device number, and taken back by the instrument.
    QFile saved(file);
    // The saved file is read back with LibraryFile directly.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray records;
    // read() returns the record bytes, which decodeRecords() turns into values by id.
    QVERIFY(LibraryFile::read(saved, &records));
    // The saved performance is the unchanged demo: the file keeps the program's own device number,
    // not 3.
    QCOMPARE(LibraryFile::decodeRecords(records).value(kPerformanceEditBufferData).toString().toLatin1(),
             demo);
    // Sending it back to that instrument works.
    result = run({QStringLiteral("send"), option, file});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
}

void TestCli::lostConnectionNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The number of standard output lines expected before the failure.
    QTest::addColumn<int>("lines"); // on standard output
    // status still prints its three lines.
    QTest::newRow("status") << QStringList{QStringLiteral("status")} << 3;
    QTest::newRow("songs") << QStringList{QStringLiteral("songs")} << 0;
    QTest::newRow("receive") << QStringList{QStringLiteral("receive"), QStringLiteral("Gone.QLB")} << 0;
    QTest::newRow("export-song") << QStringList{QStringLiteral("export-song"), QStringLiteral("1")} << 0;
    // send needs a file, made first by a receive.
    QTest::newRow("send") << QStringList{QStringLiteral("send"), QStringLiteral("Sent.QLB")} << 0;
}

void TestCli::lostConnectionNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, lines);
    // The healthy receive for send uses a separate instrument.
    if (arguments.first() == QLatin1String("send"))
        QCOMPARE(run({QStringLiteral("receive"), instrument(QByteArray()), arguments.at(1)}).exitCode, 0);
    // Unplugged while it answers the first status poll.
    const Run result = run(arguments + QStringList{instrument("unplug-after-bytes=30\n")});
    // After 30 bytes the link closes; every command names that.
    QCOMPARE(result.err, QStringLiteral("The connection to the instrument closed."));
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out.size(), lines);
    // No Gone.QLB is left behind.
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/Gone.QLB")));
}

void TestCli::lateSignalChangesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row prints a result and then ends.
    QTest::newRow("receive") << QStringList{QStringLiteral("receive"), QStringLiteral("Late.QLB")};
    QTest::newRow("songs") << QStringList{QStringLiteral("songs")};
    QTest::newRow("export-song") << QStringList{QStringLiteral("export-song"), QStringLiteral("12")};
}

void TestCli::lateSignalChangesNothing()
{
    QFETCH(QStringList, arguments);
    const QString option = songsInstrument();
    // A signal as soon as the result is out, while the tool takes the link down: several tries,
    // as the moment it lands in varies.
    for (int attempt = 0; attempt < 30; ++attempt) {
        // The work folder is emptied before each attempt, so the export finds the plain name free.
        QDir(m_work).removeRecursively();
        QVERIFY(QDir().mkpath(m_work));
        // The instrument option follows the command's arguments.
        QProcess *process = start(arguments + QStringList{option});
        process->start();
        QVERIFY(process->waitForStarted());
        QByteArray shown;
        // Waits for the first whole output line, or for the child to end first.
        QTRY_VERIFY_WITH_TIMEOUT((shown += process->readAllStandardOutput()).contains('\n') ||
                                     process->state() != QProcess::Running,
                                 10000);
        // The signal goes only to a child that is still running.
        const qint64 pid = process->processId();
        if (pid > 0 && process->state() == QProcess::Running)
            ::kill(pid_t(pid), SIGINT);
        // A late signal changes neither the exit code nor standard error.
        const Run result = finish(process);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        // At least something was read before the signal.
        QVERIFY(!shown.isEmpty());
        // receive's file is whole, and export-song wrote only Alpha.mid.
        if (arguments.first() == QLatin1String("receive"))
            QCOMPARE(run({QStringLiteral("info"), m_work + QStringLiteral("/Late.QLB")}).exitCode, 0);
        else if (arguments.first() == QLatin1String("export-song"))
            QCOMPARE(entries(m_work), QStringList{QStringLiteral("Alpha.mid")});
    }
}

void TestCli::abandonedRunFoldersRemoved()
{
    // A run killed outright keeps its folder until the next run starts.
    QProcess *killed = start(
        {QStringLiteral("status"), instrument(QByteArray()), QStringLiteral("--hold"), QStringLiteral("20")});
    // A status held twenty seconds, killed outright once running.
    killed->start();
    QVERIFY(killed->waitForStarted());
    QByteArray shown;
    // Output is gathered until the message line.
    QTRY_VERIFY_WITH_TIMEOUT((shown += killed->readAllStandardOutput()).contains("message:"), 10000);
    // One run folder exists while it runs.
    const QStringList abandoned = entries(m_tmp);
    QCOMPARE(abandoned.size(), 1);
    // Run folders start with "quorvane-cli-".
    QVERIFY(abandoned.first().startsWith(QLatin1String("quorvane-cli-")));
    // SIGKILL, so the run's folder remains.
    killed->kill();
    QVERIFY(killed->waitForFinished());
    // After kill the folder is still there.
    QCOMPARE(entries(m_tmp), abandoned);

    // A run that is alive keeps its own, whatever starts beside it.
    QProcess *alive = start(
        {QStringLiteral("status"), instrument(QByteArray()), QStringLiteral("--hold"), QStringLiteral("20")});
    // A second held status runs; it must not remove the first folder's replacement.
    alive->start();
    QVERIFY(alive->waitForStarted());
    shown.clear();
    QTRY_VERIFY_WITH_TIMEOUT((shown += alive->readAllStandardOutput()).contains("message:"), 10000);
    // Still exactly one entry, and it is not the abandoned one: the abandoned folder was removed
    // when this run started.
    const QStringList held = entries(m_tmp);
    QCOMPARE(held.size(), 1);
    QVERIFY(held != abandoned);
    // A run beside a live one leaves the live one's folder.
    const Run beside = run({QStringLiteral("devices"), QStringLiteral("--virtual-instrument")});
    QCOMPARE(beside.exitCode, 0);
    QCOMPARE(entries(m_tmp), held);
    ::kill(pid_t(alive->processId()), SIGINT);
    // SIGINT makes the live run exit 130 and remove its folder.
    QCOMPARE(finish(alive).exitCode, 130);
    QCOMPARE(entries(m_tmp), QStringList());

    // Nothing else of the temporary folder is touched: other names, and other files.
    QVERIFY(QDir(m_tmp).mkpath(QStringLiteral("quorvane-cli-notes")));
    // A file and a folder with the run-folder prefix, neither made by a run, must be kept.
    QVERIFY(writeFile(m_tmp + QStringLiteral("/quorvane-cli-ABC123"), "a file"));
    // Another run leaves both.
    QCOMPARE(run({QStringLiteral("devices"), QStringLiteral("--virtual-instrument")}).exitCode, 0);
    QCOMPARE(entries(m_tmp),
             (QStringList{QStringLiteral("quorvane-cli-ABC123"), QStringLiteral("quorvane-cli-notes")}));
}

void TestCli::receiveVerify_data()
{
    QTest::addColumn<QByteArray>("conf");
    QTest::addColumn<bool>("same");
    // A healthy instrument: both reads match.
    QTest::newRow("both reads alike") << QByteArray() << true;
    // One block of the first read lost without a trace, well inside the performance.
    QTest::newRow("a block lost") << QByteArray("lose-message=20\n") << false;
}

void TestCli::receiveVerify()
{
    QFETCH(QByteArray, conf);
    QFETCH(bool, same);
    const QString file = m_work + QStringLiteral("/Checked.QLB");
    // lose-message=20 drops one block of the first read without reporting it.
    const QString option = instrument(conf);
    // --verify makes receive read twice and compare.
    Run result = run({QStringLiteral("receive"), option, file, QStringLiteral("--verify")});
    // When the reads match, one result line, and the file reads back.
    if (same) {
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out.size(), 1);
        QCOMPARE(run({QStringLiteral("info"), file}).exitCode, 0);
        return;
    }
    // When they differ, exit 1, nothing on standard output, and no file left.
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.isEmpty());
    QCOMPARE(entries(m_work), QStringList());
    // The block named is one of the performance's data blocks.
    const QRegularExpression line(
        QStringLiteral("^The two reads differ at block ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})\\.$"));
    // The error names one block address as three hex byte pairs.
    const QRegularExpressionMatch match = line.match(result.err);
    QVERIFY2(match.hasMatch(), qPrintable(result.err));
    QByteArray address;
    // The three captures parsed from hex into bytes.
    for (int i = 1; i <= 3; ++i)
        address += char(match.captured(i).toInt(nullptr, 16));
    const QByteArray demo = demoPerformance();
    // Found when the address matches bytes 8 to 10 of some demo message.
    bool found = false;
    // at walks each message start, as in otherDeviceNumberSentBack.
    for (int at = 0; at < demo.size(); at = demo.indexOf(char(0xF7), at) + 1)
        found = found || demo.mid(at + 8, 3) == address;
    // The address must be from the demo and have its first byte at least 0x30.
    QVERIFY2(found && quint8(address.at(0)) >= 0x30, qPrintable(result.err));

    // A single read takes the loss for the performance: nothing in it shows one.
    result = run({QStringLiteral("receive"), option, file});
    // A single read of the same instrument succeeds: one read alone cannot notice the lost block.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
}

void TestCli::machineLinesInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    // The rows are languages other than English.
    QTest::newRow("German") << QStringLiteral("de");
    QTest::newRow("Japanese") << QStringLiteral("ja");
}

// Scripts read these lines: they are the same in every language.
void TestCli::machineLinesInEveryLanguage()
{
    QFETCH(QString, language);
    if (!libraryFilesAvailable())
        QSKIP("library files are not part of this build yet");
    // songsInstrument() gives songs to list; the received file is for info.
    const QString option = songsInstrument();
    const QString file = m_work + QStringLiteral("/Horizon.QLB");
    // Received once in English; the same file is used in every language.
    QCOMPARE(run({QStringLiteral("receive"), option, file}).exitCode, 0);
    // Commands whose output scripts read.
    const QList<QStringList> commands{{QStringLiteral("devices"), option},
                                      {QStringLiteral("status"), option},
                                      {QStringLiteral("songs"), option},
                                      {QStringLiteral("info"), file},
                                      {QStringLiteral("--version")}};
    for (const QStringList &arguments : commands) {
        // Each command runs in English and then in the row's language.
        m_language = QStringLiteral("en");
        const Run english = run(arguments);
        m_language = language;
        const Run translated = run(arguments);
        QVERIFY2(translated.exitCode == 0 && english.exitCode == 0, qPrintable(arguments.first()));
        // Standard output is word for word the same.
        QCOMPARE(translated.out, english.out);
    }
    // What a person reads is in the language: a failure, a usage error and the help, with the
    // same exit codes and the file's name as it is.
    const QString missing = m_work + QStringLiteral("/Missing.QLB");
    // A failure, a usage error and the help.
    const QList<QStringList> told{{QStringLiteral("info"), missing},
                                  {QStringLiteral("send")},
                                  {QStringLiteral("--help")}};
    // Each is again run in English and then in the row's language.
    for (const QStringList &arguments : told) {
        m_language = QStringLiteral("en");
        const Run english = run(arguments);
        m_language = language;
        const Run translated = run(arguments);
        // Exit codes stay the same across languages.
        QCOMPARE(translated.exitCode, english.exitCode);
        const QString englishText = english.err + english.out.join(QLatin1Char('\n'));
        const QString text = translated.err + translated.out.join(QLatin1Char('\n'));
        // The text is non-empty and differs from the English.
        QVERIFY2(!text.isEmpty() && text != englishText, qPrintable(text));
    }
    m_language = language;
    // The file name appears verbatim in the translated error.
    QVERIFY(run({QStringLiteral("info"), missing}).err.contains(missing));
}

// Uses a core application, without a GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
