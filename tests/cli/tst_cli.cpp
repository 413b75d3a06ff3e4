#include "instrument/DemoSongs.h"
#include "model/LibraryFile.h"
#include "protocol/InstrumentMessages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs the built quorvane-cli over the virtual instrument, as a user or a script would.
// The child's settings and folders live in a temporary folder.

namespace {

struct Run
{
    int exitCode = -1;
    QStringList out;
    QString err;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray songDump(int number, const QByteArray &data, int bytesPerBlock = 256)
{
    return InstrumentMessages::songDumps(songDataAddress(quint8(number)), data, bytesPerBlock).join();
}

// A capture holds more than the song: the firmware answer and a status answer come first.
QByteArray otherMessages()
{
    return InstrumentMessages::bulkDump(kFirmwareVersionAddress, QByteArray(7, '\x01')) +
           InstrumentMessages::parameterChange(kStatusAddress, QByteArray(1, '\0'));
}

// The checksum sits just before the message's closing F7.
void breakChecksum(QByteArray *bytes, int endOfMessage)
{
    const int at = endOfMessage - 1;
    (*bytes)[at] = char(bytes->at(at) ^ 1);
}

bool libraryFilesAvailable()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    return LibraryFile::write(buffer, QByteArray(1, '\0'));
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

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
    void libraryFileFailures_data();
    void libraryFileFailures();

private:
    Run run(const QStringList &arguments, const QString &workingFolder = QString());
    QString instrument(const QByteArray &conf, const QByteArray &songsTsv = QByteArray());
    QString songsInstrument();
    bool smfAccepted(const QString &path, QString *report);

    QTemporaryDir m_root;
    QString m_work;
    int m_instruments = 0;
};

void TestCli::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    for (const char *folder : {"config", "runtime", "home", "work"})
        QVERIFY(QDir(m_root.path()).mkpath(QLatin1String(folder)));
    QVERIFY(QFile::setPermissions(m_root.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_work = m_root.filePath(QStringLiteral("work"));
}

void TestCli::init()
{
    // Each test starts without saved settings and with an empty work folder.
    QDir(m_root.filePath(QStringLiteral("config"))).removeRecursively();
    QDir(m_work).removeRecursively();
    QVERIFY(QDir().mkpath(m_work));
}

Run TestCli::run(const QStringList &arguments, const QString &workingFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUORVANE_VIRTUAL_INSTRUMENT"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingFolder.isEmpty() ? m_work : workingFolder);
    process.start(QStringLiteral(QUORVANE_CLI), arguments);
    Run result;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    result.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

QString TestCli::instrument(const QByteArray &conf, const QByteArray &songsTsv)
{
    const QString folder = m_root.filePath(QStringLiteral("instrument%1").arg(++m_instruments));
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/instrument.conf"), conf);
    if (!songsTsv.isNull())
        writeFile(folder + QStringLiteral("/songs.tsv"), songsTsv);
    return QStringLiteral("--virtual-instrument=") + folder;
}

// Three songs whose orders by name (ignoring case), date and number all differ, and an
// empty one.
QString TestCli::songsInstrument()
{
    const QString option = instrument(QByteArray(), QByteArray("7\t300\tbravo\tsong.bin\n"
                                                               "3\t100\tCharlie\tsong.bin\n"
                                                               "12\t200\tAlpha\tsong.bin\n"
                                                               "20\t50\tzulu (empty)\tempty.bin\n"));
    const QString folder = option.section(QLatin1Char('='), 1);
    writeFile(folder + QStringLiteral("/song.bin"), demoSongs().at(0).data);
    writeFile(folder + QStringLiteral("/empty.bin"), QByteArray());
    return option;
}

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
    QTest::newRow("device without value")
        << QStringList{QStringLiteral("status"), QStringLiteral("--device")};
}

void TestCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    QVERIFY(!result.err.isEmpty());
    QCOMPARE(result.err.count(QLatin1Char('\n')), 0);
}

void TestCli::helpAndVersion()
{
    Run result = run({QStringLiteral("--version")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringList{QStringLiteral("quorvane-cli 1.0.3")});

    result = run({QStringLiteral("--help")});
    QCOMPARE(result.exitCode, 0);
    const QString help = result.out.join(QLatin1Char('\n'));
    for (const char *command :
         {"devices", "status", "receive", "send", "songs", "export-song", "info", "convert-syx"})
        QVERIFY2(help.contains(QLatin1String(command)), command);
    QVERIFY(!help.contains(QLatin1String("--hold")));
}

void TestCli::devices()
{
    Run result = run({QStringLiteral("devices"), QStringLiteral("--virtual-instrument")});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.size() >= 2);
    QCOMPARE(result.out.first(), QStringLiteral("0\tNo Assign"));
    QCOMPARE(result.out.last(), QStringLiteral("%1\tVESPERA").arg(result.out.size() - 1));

    // Without the option only the system's instruments are listed.
    result = run({QStringLiteral("devices")});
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

    const auto lines = [](const char *connection, const char *firmware, const char *message) {
        return QStringList{QStringLiteral("connection: ") + QLatin1String(connection),
                           QStringLiteral("firmware: ") + QLatin1String(firmware),
                           QStringLiteral("message: ") + QLatin1String(message)};
    };
    QTest::newRow("online") << QByteArray() << QStringList() << 0 << lines("Online", "1.20.0", "")
                            << QString();
    QTest::newRow("by name") << QByteArray("name=Lab Synth\n")
                             << QStringList{QStringLiteral("--device"), QStringLiteral("Lab Synth")} << 0
                             << lines("Online", "1.20.0", "") << QString();
    QTest::newRow("old firmware") << QByteArray("firmware=1.1.9.2\n") << QStringList() << 1
                                  << lines("Not Ready", "", "Firmware version error.")
                                  << QStringLiteral("Firmware version error.");
    QTest::newRow("lowest firmware") << QByteArray("firmware=1.1.9.3\n") << QStringList() << 0
                                     << lines("Online", "1.19.3", "") << QString();
    QTest::newRow("other protocol") << QByteArray("protocol=1.2\n") << QStringList() << 1
                                    << lines("Not Ready", "1.20.0", "Firmware version error.")
                                    << QStringLiteral("Firmware version error.");
    QTest::newRow("busy") << QByteArray("busy=1\n") << QStringList() << 1
                          << lines("Not Ready", "1.20.0", "Busy") << QStringLiteral("Busy");
    QTest::newRow("mute") << QByteArray("mute=1\n") << QStringList() << 1
                          << lines("Not Ready", "", "Time out error.") << QStringLiteral("Time out error.");
    QTest::newRow("port fails") << QByteArray("open-fails=1\n") << QStringList() << 1
                                << lines("Not Ready", "", "Port open error.")
                                << QStringLiteral("Port open error.");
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
    QCOMPARE(result.out, expected);
    QCOMPARE(result.err, error);
    QCOMPARE(result.exitCode, exitCode);
}

void TestCli::savedDeviceChoiceKept()
{
    const QString conf = m_root.filePath(QStringLiteral("config/Korvel/Quorvane.conf"));
    {
        QSettings settings(conf, QSettings::IniFormat);
        settings.setValue(QStringLiteral("DeviceName"), QStringLiteral("Lab Synth"));
    }
    const QString option = instrument("name=Lab Synth\n");
    // The saved choice is the default device.
    Run result = run({QStringLiteral("status"), option});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.value(0), QStringLiteral("connection: Online"));

    // Choosing another one for a command, or failing to find the saved one, changes nothing
    // the window starts with.
    result = run({QStringLiteral("status"), option, QStringLiteral("--device"), QStringLiteral("0")});
    QCOMPARE(result.exitCode, 1);
    result = run({QStringLiteral("status")});
    QCOMPARE(result.out.value(0), QStringLiteral("connection: Offline"));
    QSettings settings(conf, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("DeviceName")).toString(), QStringLiteral("Lab Synth"));
    QVERIFY(!settings.contains(QStringLiteral("AutomaticSendReceiveState")));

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
    QTest::newRow("default") << QStringList() << QList<int>{12, 7, 3, 20};
    QTest::newRow("name") << sort("name") << QList<int>{12, 7, 3, 20};
    QTest::newRow("name-desc") << sort("name-desc") << QList<int>{20, 3, 7, 12};
    QTest::newRow("date") << sort("date") << QList<int>{7, 12, 3, 20};
    QTest::newRow("date-asc") << sort("date-asc") << QList<int>{20, 3, 12, 7};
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
    for (const QString &line : result.out)
        got << line.section(QLatin1Char('\t'), 0, 0).toInt();
    QCOMPARE(got, numbers);
    QVERIFY(result.out.contains(QStringLiteral("12\t200\tAlpha")));
    QVERIFY(result.out.contains(QStringLiteral("20\t50\tzulu (empty)")));
}

void TestCli::exportSong()
{
    const QString option = songsInstrument();
    const QString target = m_root.filePath(QStringLiteral("work/out"));
    QVERIFY(QDir().mkpath(target));
    const QString first = target + QStringLiteral("/Alpha.mid");
    const QByteArray mine("not to be overwritten");
    QVERIFY(writeFile(first, mine));

    Run result = run({QStringLiteral("export-song"), option, QStringLiteral("12"), target});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringList{target + QStringLiteral("/Alpha_0.mid")});
    QCOMPARE(readAll(first), mine);
    QString report;
    QVERIFY2(smfAccepted(result.out.first(), &report), qPrintable(report));

    // Into the current folder by default, with the next free name.
    result = run({QStringLiteral("export-song"), option, QStringLiteral("12")}, target);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringList{target + QStringLiteral("/Alpha_1.mid")});
    QCOMPARE(readAll(result.out.first()), readAll(target + QStringLiteral("/Alpha_0.mid")));
}

void TestCli::exportSongFailures_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty song") << QStringLiteral("20") << QString()
                                << QStringLiteral("The instrument sent no data for this song.");
    QTest::newRow("no such song") << QStringLiteral("5") << QString()
                                  << QStringLiteral("The instrument has no song 5.");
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
    QVERIFY(QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestCli::convertSyx_data()
{
    const QByteArray song = demoSongs().at(1).data;
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("first song") << otherMessages() + songDump(5, song) + songDump(6, "garbage")
                                << QStringList();
    QTest::newRow("chosen song") << songDump(6, "garbage") + songDump(5, song)
                                 << QStringList{QStringLiteral("--song"), QStringLiteral("5")};
    QTest::newRow("small blocks") << songDump(9, song, 7) << QStringList();
    // A damaged dump captured first, then a good one of the same song.
    QByteArray damaged = songDump(5, song);
    breakChecksum(&damaged, damaged.indexOf('\xF7'));
    QTest::newRow("second attempt") << damaged + songDump(5, song) << QStringList();
}

void TestCli::convertSyx()
{
    QFETCH(QByteArray, capture);
    QFETCH(QStringList, extra);
    const QString in = m_work + QStringLiteral("/capture.syx");
    const QString out = m_work + QStringLiteral("/song.mid");
    QVERIFY(writeFile(in, capture));
    QVERIFY(writeFile(out, "older"));
    const Run result = run(QStringList{QStringLiteral("convert-syx"), in, out} + extra);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QString report;
    QVERIFY2(smfAccepted(out, &report), qPrintable(report));
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestCli::convertSyxFailures_data()
{
    const QByteArray song = demoSongs().at(1).data;
    QTest::addColumn<QByteArray>("capture");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing") << QByteArray() << QStringList() << QStringLiteral("No song data found.");
    QTest::newRow("other messages") << otherMessages() << QStringList()
                                    << QStringLiteral("No song data found.");
    QTest::newRow("other song") << songDump(5, song)
                                << QStringList{QStringLiteral("--song"), QStringLiteral("6")}
                                << QStringLiteral("No song data found for song 6.");
    // How the instrument answers for a song it does not hold: a block count of 0.
    QTest::newRow("empty song") << InstrumentMessages::bulkDump(
                                       songDataAddress(5), InstrumentMessages::songBlock(0, 0, QByteArray()))
                                << QStringList() << QStringLiteral("No song data found.");
    const QByteArrayList blocks = InstrumentMessages::songDumps(songDataAddress(5), song, 64);
    QVERIFY(blocks.size() > 3);
    QTest::newRow("block missing") << QByteArrayList(blocks.mid(0, 1) + blocks.mid(2)).join() << QStringList()
                                   << QStringLiteral("The song data is incomplete.");
    QTest::newRow("cut short") << QByteArrayList(blocks.mid(0, blocks.size() - 1)).join() << QStringList()
                               << QStringLiteral("The song data is incomplete.");
    QByteArray damaged = blocks.join();
    breakChecksum(&damaged, damaged.lastIndexOf('\xF7'));
    QTest::newRow("last block damaged")
        << damaged << QStringList() << QStringLiteral("The song data is incomplete.");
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

    Run result = run(QStringList{QStringLiteral("convert-syx"), in, out} + extra);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    QVERIFY(!QFile::exists(out));

    // A file already there stays as it was; nothing else is left behind.
    QVERIFY(writeFile(out, "older"));
    result = run(QStringList{QStringLiteral("convert-syx"), in, out} + extra);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(readAll(out), QByteArray("older"));
    QCOMPARE(QDir(m_work).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestCli::receiveSendInfo()
{
    if (!libraryFilesAvailable())
        QSKIP("library files are not part of this build yet");
    const QString option = instrument(QByteArray());
    const QString file = m_work + QStringLiteral("/Horizon.QLB");

    Run result = run({QStringLiteral("receive"), option, file});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 1);
    const QString name = result.out.first().section(QLatin1Char('\t'), 0, 0);
    const QString date = result.out.first().section(QLatin1Char('\t'), 1);
    QCOMPARE(name.trimmed(), QStringLiteral("Velvet Horizon"));
    QVERIFY(QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd hh:mm")).isValid());

    result = run({QStringLiteral("info"), file});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.size(), 6);
    QCOMPARE(result.out.at(0), QStringLiteral("format: 1.0.0.0"));
    QCOMPARE(result.out.at(1), QStringLiteral("device: VESPERA"));
    QCOMPARE(result.out.at(2), QStringLiteral("protocol: 1.3.0"));
    QCOMPARE(result.out.at(3), QStringLiteral("name: ") + name);
    QCOMPARE(result.out.at(4), QStringLiteral("date: ") + date);
    QVERIFY(result.out.at(5).startsWith(QLatin1String("bulk-bytes: ")));
    QVERIFY(result.out.at(5).mid(12).toInt() > 48 * 120);

    // Sent to another instrument; the command ends on its write acknowledgement.
    const QString other = instrument(QByteArray());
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
    QTest::newRow("receive, damaged block") << QStringLiteral("receive") << QByteArray("corrupt-checksum=5\n")
                                            << QStringLiteral("Time out error.");
    QTest::newRow("receive, unplugged")
        << QStringLiteral("receive") << QByteArray("unplug-after-bytes=2000\n")
        << QStringLiteral("Time out error.");
    QTest::newRow("receive, old firmware") << QStringLiteral("receive") << QByteArray("firmware=1.1.9.2\n")
                                           << QStringLiteral("Firmware version error.");
    QTest::newRow("songs, mute") << QStringLiteral("songs") << QByteArray("mute=1\n")
                                 << QStringLiteral("Time out error.");
    QTest::newRow("songs, port") << QStringLiteral("songs") << QByteArray("open-fails=1\n")
                                 << QStringLiteral("Port open error.");
    QTest::newRow("send, refused") << QStringLiteral("send") << QByteArray("write-result=1\n")
                                   << QStringLiteral("Time out error.");
}

void TestCli::transferFailures()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, conf);
    QFETCH(QString, error);
    const QString file = m_work + QStringLiteral("/Horizon.QLB");
    if (command == QLatin1String("send") || command == QLatin1String("receive")) {
        if (!libraryFilesAvailable())
            QSKIP("library files are not part of this build yet");
    }
    if (command == QLatin1String("send"))
        QCOMPARE(run({QStringLiteral("receive"), instrument(QByteArray()), file}).exitCode, 0);

    QStringList arguments{command, instrument(conf)};
    if (command != QLatin1String("songs"))
        arguments << file;
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    QVERIFY(result.out.isEmpty());
    if (command == QLatin1String("receive"))
        QVERIFY(!QFile::exists(file));
}

void TestCli::libraryFileFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("info, missing") << QStringLiteral("info") << QStringLiteral("none.QLB") << QByteArray()
                                   << QStringLiteral("File load error.");
    QTest::newRow("info, not a library") << QStringLiteral("info") << QStringLiteral("x.QLB")
                                         << QByteArray("KORVEL-QBNK") << QStringLiteral("File load error.");
    QTest::newRow("info, suffix") << QStringLiteral("info") << QStringLiteral("x.txt") << QByteArray("x")
                                  << QStringLiteral("File load error.");
    QTest::newRow("send, missing") << QStringLiteral("send") << QStringLiteral("none.QLB") << QByteArray()
                                   << QStringLiteral("File load error.");
    QTest::newRow("receive, suffix") << QStringLiteral("receive") << QStringLiteral("x.txt") << QByteArray()
                                     << QStringLiteral("File save error.");
    QTest::newRow("receive, no base name") << QStringLiteral("receive") << QStringLiteral(".QLB")
                                           << QByteArray() << QStringLiteral("File save error.");
}

void TestCli::libraryFileFailures()
{
    QFETCH(QString, command);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    if (!content.isEmpty())
        QVERIFY(writeFile(m_work + QLatin1Char('/') + file, content));
    const Run result = run({command, instrument(QByteArray()), file});
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.err, error);
    QVERIFY(result.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
