/*
 * Exercises the virtual instrument end to end: parsing its settings and content folder, answering
 * requests over an emulated USB bulk port, staging and randomly scheduling faults, unplug and
 * replug, and choosing it from arguments or the environment. Most tests build a Session, which
 * opens device 0 and port 0 of a VirtualInstrumentDriver and hands that port a Receiver. Requests
 * go out through Session::send, and the answers land in the Receiver, where the test thread waits
 * for them. The answers are then fed in order to a ModelMidiDataAnalyzer, and its result codes and
 * decoded data are compared with the content the instrument was given. quickContent supplies the
 * built-in content without pacing, so these waits stay short.
 */
#include "instrument/ChaosSchedule.h"
#include "instrument/DemoPerformance.h"
#include "instrument/SongDataWriter.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentChoice.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/ModelMidiDataAnalyzer.h"
#include "protocol/ModelMidiParser.h"
#include "songsmf/SongSmfConverter.h"
#include "usb/CompositeUsbBulkDriver.h"
#include "usb/IUsbBulkDevice.h"
#include "usb/IUsbBulkObserver.h"
#include "usb/IUsbBulkPort.h"
#include "usb/IUsbBulkPortObserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

// Collects packets from a port and cuts them into messages as the program would.
class Receiver : public IUsbBulkPortObserver
{
public:
    // Called for each packet the port delivers. Under the lock it records the largest packet,
    // keeps every raw byte and passes the packet to the parser. It keeps only completed messages
    // whose status is 0xF0, the MIDI system-exclusive start, then wakes any waiter.
    void dataReceived(const quint8 *data, quint32 length) override
    {
        std::lock_guard<std::mutex> guard(lock);
        largestPacket = qMax(largestPacket, int(length));
        bytes.append(reinterpret_cast<const char *>(data), int(length));
        std::vector<MidiMessageRecord> records;
        // The parser lives as long as the receiver, so its state carries over from one packet to
        // the next instead of starting fresh each call.
        parser.parse(data, int(length), records);
        for (const auto &r : records) {
            if (r.status == 0xF0)
                messages.append(
                    QByteArray(reinterpret_cast<const char *>(r.bytes.data()), int(r.bytes.size())));
        }
        changed.notify_all();
    }
    // Returns true once at least count messages are held, or false after ms milliseconds. The
    // predicate form rechecks the count on every wake, so a spurious wake or a notify for too few
    // messages does not end the wait early. For example, waitForMessages(1, 300) on a mute
    // instrument returns false after 300 ms.
    bool waitForMessages(int count, int ms = 10000)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(ms),
                                [&] { return messages.size() >= count; });
    }
    // Hands over the messages held so far and clears them, so the next waitForMessages counts only
    // messages not yet taken.
    QByteArrayList taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        QByteArrayList out;
        for (const QByteArray &m : qAsConst(messages))
            out.append(QByteArray(m.constData(), m.size())); // deep copies: nothing shared across threads
        messages.clear();
        return out;
    }
    // Guards every field below; a test that reads bytes or largestPacket directly must take it
    // too.
    std::mutex lock;
    std::condition_variable changed;
    ModelMidiParser parser;
    QByteArrayList messages;
    QByteArray bytes;
    int largestPacket = 0;
};

// Counts devicesChanged calls. The count is atomic so the test thread can read it while the driver
// increments it.
class ChangeCounter : public IUsbBulkObserver
{
public:
    std::atomic<int> changes{0};
    void devicesChanged() override { ++changes; }
};

// An open port of a virtual instrument with the given content.
struct Session
{
    // Declared first, so it is built before, and destroyed after, the device and port opened from
    // it. The receiver is destroyed first of all the members, which is why the destructor stops
    // the port beforehand.
    VirtualInstrumentDriver driver;
    ChangeCounter changes;
    std::unique_ptr<IUsbBulkDevice> device;
    std::unique_ptr<IUsbBulkPort> port;
    Receiver receiver;

    // Advises the change counter, lists the devices, then opens device 0 and its port 0. Either
    // open may fail and leave port empty, which some tests check with QVERIFY(session.port) before
    // sending.
    explicit Session(const VirtualInstrumentContent &content) : driver(content)
    {
        driver.advise(&changes);
        QVector<UsbDeviceDescriptor> list;
        driver.getDeviceList(&list);
        device = driver.openDevice(0);
        if (device)
            port = device->openPort(0);
        if (port)
            port->advise(&receiver);
    }
    // Stops the port before the members are destroyed, so no packet reaches a receiver that is
    // already gone.
    ~Session()
    {
        if (port)
            port->stop();
    }
    // Returns the port's own write result; after an unplug the tests expect false here.
    bool send(const QByteArray &bytes)
    {
        return port->write(reinterpret_cast<const quint8 *>(bytes.constData()), quint32(bytes.size()));
    }
};

// Built-in content with rate 0, so answers go out unpaced and the waits in each test stay short.
VirtualInstrumentContent quickContent()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.rate = 0;
    return content;
}

// Gives the analyser's result code for one whole message.
int analyse(ModelMidiDataAnalyzer &analyser, const QByteArray &message)
{
    return analyser.analyse(reinterpret_cast<const quint8 *>(message.constData()), message.size());
}

// A failing QVERIFY inside this void helper returns only from the helper, so the calling test
// carries on with the file unwritten.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestInstrument : public QObject
{
    Q_OBJECT

private slots:
    void configLines_data();
    void configLines();
    void folderContent();
    void folderRefusesPathsOutside_data();
    void folderRefusesPathsOutside();
    void answersStatusAndFirmware();
    void sendsItsPerformanceInPackets();
    void keepsAPerformanceItTakesIn();
    void sendsSongListAndSongs();
    void unknownSongHasNoBlocks();
    void stagedFaults();
    void chaosScheduleIsSeeded();
    void chaosDecisionsSuitTheMessage();
    void chaosFromTheSettings();
    void replugBringsTheInstrumentBack();
    void muteAnswersNothing();
    void portsOpenOnceAndCanFail();
    void demoSongsPlayInAnySequencer();
    void choiceFromArguments_data();
    void choiceFromArguments();
    void virtualEntriesFollowRealOnes();
};

// Each row is a settings text and whether parse must accept it. The rows that must fail each hold
// one faulty line: an unknown key, a wrong shape or a value out of range.
void TestInstrument::configLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("all keys") << QByteArray(
                                     "# staged\nname=Studio VESPERA\nports=2\nfirmware=1.1.9.3\n"
                                     "protocol=1.2\nbusy=1\nmute=0\ndelay-ms=5\npacket-size=32\n"
                                     "rate=0\ncorrupt-checksum=3\ndrop-message=2\nunplug-after-bytes=99\n"
                                     "open-fails=0\nwrite-result=1\nsong-block-bytes=100\nchaos=42\n"
                                     "chaos-rate=0.25\n")
                              << true;
    // Spaces around the key and the value and a trailing carriage return are trimmed, so " ports =
    // 3 " is accepted.
    QTest::newRow("spaces and CRLF") << QByteArray(" ports = 3 \r\n") << true;
    QTest::newRow("unknown key") << QByteArray("colour=red\n") << false;
    QTest::newRow("no equals") << QByteArray("busy\n") << false;
    QTest::newRow("firmware three parts") << QByteArray("firmware=1.2.0\n") << false;
    QTest::newRow("firmware byte too big") << QByteArray("firmware=1.200.0.0\n") << false;
    QTest::newRow("negative rate") << QByteArray("rate=-5\n") << false;
    QTest::newRow("no ports") << QByteArray("ports=0\n") << false;
    QTest::newRow("not a number") << QByteArray("delay-ms=soon\n") << false;
    QTest::newRow("chaos without a seed") << QByteArray("chaos=\n") << false;
    QTest::newRow("chaos rate above one") << QByteArray("chaos-rate=1.5\n") << false;
    QTest::newRow("chaos seed negative") << QByteArray("chaos=-1\n") << false;
}

// parse must set an error exactly when it fails. Only the "all keys" row contains "Studio", so the
// field checks run once; the other accepted rows check that chaos stays off when no chaos line is
// given.
void TestInstrument::configLines()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    VirtualInstrumentConfig config;
    QString error;
    QCOMPARE(config.parse(text, &error), ok);
    QCOMPARE(error.isEmpty(), ok);
    if (ok && text.contains("Studio")) {
        QCOMPARE(config.name, QStringLiteral("Studio VESPERA"));
        QCOMPARE(config.ports, 2);
        QCOMPARE(config.firmware, quint32(0x01010903));
        QCOMPARE(int(config.protocolMinor), 2);
        QVERIFY(config.busy);
        QCOMPARE(config.unplugAfterBytes, qint64(99));
        QCOMPARE(config.songBlockBytes, 100);
        QVERIFY(config.chaos);
        QCOMPARE(config.chaosSeed, quint32(42));
        QCOMPARE(config.chaosRate, 0.25);
    } else if (ok) {
        QVERIFY(!config.chaos);
    }
}

void TestInstrument::folderContent()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("instrument.conf")), "name=Bench\nrate=0\n");
    const QByteArray performance = buildPerformance("From Folder", 3, 20);
    writeFile(dir.filePath(QStringLiteral("performance.syx")), performance);
    QDir(dir.path()).mkpath(QStringLiteral("songs"));
    writeFile(dir.filePath(QStringLiteral("songs/a.bin")), "song-a");
    // songs.tsv holds tab-separated number, date, name and file. The # line and the blank line
    // must be skipped, leaving exactly one song. The date 4294967295 is 0xFFFFFFFF, the largest
    // value that fits in 32 bits.
    writeFile(dir.filePath(QStringLiteral("songs.tsv")),
              "# number date name file\n7\t4294967295\tFirst Song\tsongs/a.bin\n\n");
    VirtualInstrumentContent content;
    QString error;
    QVERIFY2(VirtualInstrumentContent::load(dir.path(), &content, &error), qPrintable(error));
    QCOMPARE(content.config.name, QStringLiteral("Bench"));
    QCOMPARE(content.performance, performance);
    QCOMPARE(content.songs.size(), 1);
    QCOMPARE(content.songs[0].number, quint16(7));
    QCOMPARE(content.songs[0].date, 0xFFFFFFFFu);
    QCOMPARE(content.songs[0].name, QByteArray("First Song"));
    QCOMPARE(content.songs[0].data, QByteArray("song-a"));
    // A small song holds about its own size, not room for the largest file read: a folder of
    // many songs must not take gigabytes.
    QVERIFY(content.songs[0].data.capacity() < 4096);
    // The same bound applies to the performance, which may hold up to twice its own size.
    QVERIFY(content.performance.capacity() < 2 * performance.size() + 4096);

    // Files that are not there leave the built-in parts.
    QTemporaryDir empty;
    // Loading into the same object replaces what the first load put there, as the count of 3 songs
    // and the demo performance show.
    QVERIFY(VirtualInstrumentContent::load(empty.path(), &content, &error));
    QCOMPARE(content.songs.size(), 3);
    QCOMPARE(content.performance, demoPerformance());
    // A folder that does not exist fails, unlike an empty one.
    QVERIFY(!VirtualInstrumentContent::load(empty.filePath(QStringLiteral("missing")), &content, &error));
}

// Each row is one songs.tsv line that must be refused. inside.bin exists, so the rows that name it
// fail for their number, date or field count alone.
void TestInstrument::folderRefusesPathsOutside_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("parent folder") << QByteArray("1\t0\tx\t../outside.bin\n");
    QTest::newRow("absolute") << QByteArray("1\t0\tx\t/etc/hostname\n");
    QTest::newRow("missing file") << QByteArray("1\t0\tx\tnothing.bin\n");
    // 128 is the first number above the accepted 0 to 127.
    QTest::newRow("number above 127") << QByteArray("128\t0\tx\tinside.bin\n");
    // 4294967296 is one more than 0xFFFFFFFF.
    QTest::newRow("date above 32 bits") << QByteArray("1\t4294967296\tx\tinside.bin\n");
    QTest::newRow("three fields") << QByteArray("1\t0\tinside.bin\n");
    QTest::newRow("link leading out") << QByteArray("1\t0\tx\tlink.bin\n");
}

// parent holds outside.bin beside the content folder, so ../outside.bin and link.bin both reach a
// real file. Refusal must therefore come from where the path leads, not from a missing file, and
// the error must name the file and line.
void TestInstrument::folderRefusesPathsOutside()
{
    QFETCH(QByteArray, line);
    QTemporaryDir parent;
    QDir(parent.path()).mkpath(QStringLiteral("content"));
    const QString folder = parent.filePath(QStringLiteral("content"));
    writeFile(parent.filePath(QStringLiteral("outside.bin")), "secret");
    writeFile(folder + QStringLiteral("/inside.bin"), "fine");
    // Makes link.bin a symbolic link inside the folder that points at the file outside it.
    QFile::link(parent.filePath(QStringLiteral("outside.bin")), folder + QStringLiteral("/link.bin"));
    writeFile(folder + QStringLiteral("/songs.tsv"), line);
    VirtualInstrumentContent content;
    QString error;
    QVERIFY(!VirtualInstrumentContent::load(folder, &content, &error));
    QVERIFY(error.contains(QStringLiteral("songs.tsv line 1")));
}

void TestInstrument::answersStatusAndFirmware()
{
    VirtualInstrumentContent content = quickContent();
    // busy=true is what makes the status answer's result 1 below.
    content.config.busy = true;
    content.config.firmware = 0x01010903;
    Session session(content);
    QVERIFY(session.port);
    QVERIFY(session.send(InstrumentMessages::parameterRequest(kStatusAddress)));
    QVERIFY(session.send(InstrumentMessages::dumpRequest(kFirmwareVersionAddress)));
    // Answers come back in request order, status first and firmware second.
    QVERIFY(session.receiver.waitForMessages(2));
    const QByteArrayList answers = session.receiver.taken();
    ModelMidiDataAnalyzer analyser;
    analyser.setFirmwareVersionExpected(true);
    QCOMPARE(analyse(analyser, answers[0]), int(kAnalysisStatus));
    QCOMPARE(analyser.result().toInt(), 1);
    QCOMPARE(analyse(analyser, answers[1]), int(kAnalysisFirmwareVersion));
    QCOMPARE(analyser.result().toULongLong(), 0x0101090300010300ull);
}

void TestInstrument::sendsItsPerformanceInPackets()
{
    VirtualInstrumentContent content = quickContent();
    // A 17-byte packet size splits the performance's messages over many packets, which the
    // receiver's parser must join again.
    content.config.packetSize = 17;
    Session session(content);
    QVERIFY(session.send(InstrumentMessages::dumpRequest(kPerformanceHeaderAddress)));
    // The demo performance answers as 50 messages; stagedFaults counts from the same number.
    QVERIFY(session.receiver.waitForMessages(50));
    const QByteArrayList messages = session.receiver.taken();
    QCOMPARE(messages.join(), demoPerformance());
    {
        // Unpaced, the packets that are ready go over in one call, as a reader takes them.
        std::lock_guard<std::mutex> guard(session.receiver.lock);
        QVERIFY(session.receiver.largestPacket > 17);
    }

    ModelMidiDataAnalyzer analyser;
    analyser.setRequestPending(true);
    // last keeps only the final result, which must be the footer once the analyser has seen every
    // message in order.
    int last = 0;
    for (const QByteArray &m : messages)
        last = analyse(analyser, m);
    QCOMPARE(last, int(kAnalysisPerformanceFooter));
    // The name is padded with spaces to 20 characters.
    QCOMPARE(analyser.performanceName(), QStringLiteral("Velvet Horizon      "));
}

void TestInstrument::keepsAPerformanceItTakesIn()
{
    VirtualInstrumentContent content = quickContent();
    // With write-result set to 0, the write is answered with an acknowledgement, as the analysis
    // below checks.
    content.config.writeResult = 0;
    Session session(content);
    const QByteArray sent = buildPerformance("Sent Back", 5, 60);
    // Split at odd places, as a USB link may.
    QVERIFY(session.send(sent.left(7)));
    // The second send completes the message started by the first, so the instrument must join the
    // pieces before it answers.
    QVERIFY(session.send(sent.mid(7)));
    QVERIFY(session.receiver.waitForMessages(1));
    ModelMidiDataAnalyzer analyser;
    analyser.setRequestPending(true);
    QCOMPARE(analyse(analyser, session.receiver.taken().value(0)), int(kAnalysisWriteAcknowledge));

    // The stored performance replaces the built-in one: a dump request now returns the sent bytes
    // as 7 messages, which join back exactly.
    QVERIFY(session.send(InstrumentMessages::dumpRequest(kPerformanceHeaderAddress)));
    QVERIFY(session.receiver.waitForMessages(7));
    QCOMPARE(session.receiver.taken().join(), sent);
}

void TestInstrument::sendsSongListAndSongs()
{
    VirtualInstrumentContent content = quickContent();
    content.config.songBlockBytes = 100; // several blocks a song
    // A list longer than a song block still comes in the one dump the program reads.
    for (int i = 0; i < 10; ++i)
        content.songs.append(StoredSong{quint16(20 + i), 0,
                                        QByteArray("A long song name, number ") + QByteArray::number(i),
                                        QByteArray()});
    Session session(content);
    QVERIFY(session.send(InstrumentMessages::dumpRequest(kSongListAddress)));
    QVERIFY(session.receiver.waitForMessages(1));
    ModelMidiDataAnalyzer analyser;
    analyser.setRequestPending(true);
    QByteArrayList answers = session.receiver.taken();
    // Exactly one answer comes, however long the list.
    QCOMPARE(answers.size(), 1);
    QCOMPARE(analyse(analyser, answers.first()), int(kAnalysisSongList));
    const QByteArray list = analyser.songListData();
    // The list outgrows the 100-byte block size yet still arrives whole.
    QVERIFY(list.size() > 100);
    QCOMPARE(list.left(2), QByteArray::fromHex("000d"));
    // Both a built-in song name and one of the added ones appear in it.
    QVERIFY(list.contains("Night Drive"));
    QVERIFY(list.contains("number 9"));
    // Drops the 10 added songs, which have no data, leaving the built-in ones to request.
    content.songs.resize(content.songs.size() - 10);
    int result = 0;

    for (const StoredSong &song : content.songs) {
        QVERIFY(session.send(InstrumentMessages::dumpRequest(songDataAddress(quint8(song.number)))));
        // Ceiling division by the block size: 250 bytes gives (250 + 99) / 100 = 3 blocks, and 200
        // bytes gives exactly 2.
        const int blocks = (song.data.size() + 99) / 100;
        QVERIFY(session.receiver.waitForMessages(blocks));
        answers = session.receiver.taken();
        QCOMPARE(answers.size(), blocks);
        // Clears what the previous song left behind, so songData holds only this song's blocks.
        analyser.reset();
        analyser.setRequestedSongNumber(quint8(song.number));
        for (const QByteArray &m : answers)
            result = analyse(analyser, m);
        QCOMPARE(result, int(kAnalysisSongData));
        QCOMPARE(analyser.songData(), song.data);
    }
}

// An unknown song number, 99, still gets one answer, which the analyser reads as song data with
// nothing in it.
void TestInstrument::unknownSongHasNoBlocks()
{
    Session session(quickContent());
    QVERIFY(session.send(InstrumentMessages::dumpRequest(songDataAddress(99))));
    QVERIFY(session.receiver.waitForMessages(1));
    ModelMidiDataAnalyzer analyser;
    analyser.setRequestPending(true);
    analyser.setRequestedSongNumber(99);
    QCOMPARE(analyse(analyser, session.receiver.taken().value(0)), int(kAnalysisSongData));
    QVERIFY(analyser.songData().isEmpty());
}

void TestInstrument::stagedFaults()
{
    VirtualInstrumentContent content = quickContent();
    // Faults count messages from 1: with corrupt-checksum=2, the second message, the name block,
    // arrives with a bad checksum.
    content.config.corruptChecksum = 2; // the name block
    content.config.dropMessage = 4;
    Session session(content);
    QVERIFY(session.send(InstrumentMessages::dumpRequest(kPerformanceHeaderAddress)));
    // The performance is 50 messages and drop-message removes one, leaving 49.
    const int expected = 50 - 1;
    QVERIFY(session.receiver.waitForMessages(expected));
    QTest::qWait(50); // time for a message beyond those that must not come
    const QByteArrayList messages = session.receiver.taken();
    QCOMPARE(messages.size(), expected);
    ModelMidiDataAnalyzer analyser;
    analyser.setRequestPending(true);
    QCOMPARE(analyse(analyser, messages[0]), int(kAnalysisPerformanceHeader));
    QCOMPARE(analyse(analyser, messages[1]), int(kAnalysisChecksumError));
    // The log says what was done to which message, in order.
    const QVector<InjectedFault> log = session.driver.instrument().faultLog().since(0);
    // Two entries: the corruption first, then the reported loss.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].kind, InjectedFault::Corrupted);
    // The log keeps the corrupted message's bytes exactly as they went out.
    QCOMPARE(log[0].message, messages[1]);
    QCOMPARE(log[1].kind, InjectedFault::LostReported);
    QCOMPARE(log[1].sequence, quint64(1));
    QVERIFY(log[1].startMs >= log[0].startMs);

    // Unplugging after a number of bytes: exactly those bytes arrive, then the device is gone.
    VirtualInstrumentContent unplugging = quickContent();
    // unplug-after-bytes=100 cuts the answer stream after its first 100 bytes.
    unplugging.config.unplugAfterBytes = 100;
    Session gone(unplugging);
    QVERIFY(gone.send(InstrumentMessages::dumpRequest(kPerformanceHeaderAddress)));
    // Waits up to 10 seconds for the one devicesChanged that the unplug fires.
    QTRY_COMPARE_WITH_TIMEOUT(gone.changes.changes.load(), 1, 10000);
    {
        std::lock_guard<std::mutex> guard(gone.receiver.lock);
        QCOMPARE(gone.receiver.bytes.size(), 100);
    }
    // The list starts with one entry, so the check below proves that getDeviceList empties it
    // rather than leaving it as it was.
    QVector<UsbDeviceDescriptor> list{{1, 1, QStringLiteral("x")}};
    gone.driver.getDeviceList(&list);
    QVERIFY(list.isEmpty());
    // The port of an unplugged instrument refuses writes.
    QVERIFY(!gone.send(InstrumentMessages::parameterRequest(kStatusAddress)));
    QCOMPARE(gone.driver.instrument().faultLog().since(0).value(0).kind, InjectedFault::Unplugged);
}

namespace {

// What a schedule decides for a run of answer messages, in words.
QStringList decisions(ChaosSchedule &schedule, int count, int size, bool bulkDump, bool status,
                      const std::function<void()> &between = {})
{
    // Gives one string per answer: empty when nothing is injected, otherwise the fault's name,
    // delay, packet count and unplug point, so two runs compare as plain lists.
    QStringList out;
    for (int i = 0; i < count; ++i) {
        // Runs before each draw, letting a test slip other calls in between.
        if (between)
            between();
        const ChaosSchedule::Fault f =
            schedule.nextAnswer(ChaosSchedule::Stream::Transfer, size, bulkDump, status);
        out << (f.injected ? QStringLiteral("%1 %2 %3 %4")
                                 .arg(QLatin1String(InjectedFault::name(f.kind)))
                                 .arg(f.delayMs)
                                 .arg(f.packets.size())
                                 .arg(f.unplugAfter)
                           : QString());
    }
    return out;
}

} // namespace

void TestInstrument::chaosScheduleIsSeeded()
{
    // The same seed and rate must give the same decisions, and a different seed must give
    // different ones.
    ChaosSchedule first(7, 0.3);
    ChaosSchedule again(7, 0.3);
    ChaosSchedule other(8, 0.3);
    const QStringList decided = decisions(first, 500, 133, true, false);
    // Polls answered between the transfer's messages draw from their own stream, and writes
    // from theirs: the transfer meets the same faults.
    const QStringList withPolls = decisions(again, 500, 133, true, false, [&again] {
        again.nextAnswer(ChaosSchedule::Stream::Link, 11, false, true);
        again.failsWrite();
    });
    QCOMPARE(withPolls, decided);
    QVERIFY(decisions(other, 500, 133, true, false) != decided);
    // 500 draws at rate 0.3 strike about 150 times; the bounds 100 to 200 leave room for chance
    // while catching a rate that is not applied.
    const int struck = 500 - int(decided.count(QString()));
    QVERIFY2(struck > 100 && struck < 200, qPrintable(QString::number(struck)));

    // Rate 0 injects nothing, even into status answers.
    ChaosSchedule never(7, 0.0);
    QCOMPARE(decisions(never, 500, 133, true, true).count(QString()), 500);
}

void TestInstrument::chaosDecisionsSuitTheMessage()
{
    // Rate 1.0 injects a fault into every answer. The 3000 draws on the Link stream alternate
    // between an 11-byte status answer and a 10-byte message.
    ChaosSchedule always(11, 1.0);
    QSet<int> kinds;
    for (int i = 0; i < 3000; ++i) {
        const bool status = i % 2 == 0;
        const int size = status ? 11 : 10; // a status answer, or a request-sized message
        const ChaosSchedule::Fault f = always.nextAnswer(ChaosSchedule::Stream::Link, size, false, status);
        QVERIFY(f.injected);
        kinds.insert(f.kind);
        // Only a bulk dump has a checksum to break; only a status answer says busy.
        QVERIFY(f.kind != InjectedFault::Corrupted);
        QVERIFY(status || f.kind != InjectedFault::Busy);
        // Each kind must carry parameters that fit the message. Delays fall within their bounds,
        // split packets are at least one byte each and cover the message, real-time bytes are 0xF8
        // or 0xFE (MIDI clock and active sensing) at offsets inside it, and an unplug comes before
        // its end.
        switch (f.kind) {
        case InjectedFault::Delayed:
            QVERIFY(f.delayMs >= ChaosSchedule::kShortDelayMinMs &&
                    f.delayMs <= ChaosSchedule::kShortDelayMaxMs);
            break;
        case InjectedFault::DelayedLong:
            QVERIFY(f.delayMs >= ChaosSchedule::kLongDelayMinMs &&
                    f.delayMs <= ChaosSchedule::kLongDelayMaxMs);
            break;
        case InjectedFault::Slowed:
            QVERIFY(f.rate >= ChaosSchedule::kSlowestRate && f.delayMs > 0);
            break;
        case InjectedFault::Split: {
            int covered = 0;
            for (const int packet : f.packets) {
                QVERIFY(packet >= 1);
                covered += packet;
            }
            QVERIFY(covered >= size);
            break;
        }
        case InjectedFault::RealTime:
            QCOMPARE(f.realTime.size(), f.realTimeAt.size());
            for (int j = 0; j < f.realTime.size(); ++j) {
                QVERIFY(quint8(f.realTime[j]) == 0xF8 || quint8(f.realTime[j]) == 0xFE);
                QVERIFY(f.realTimeAt[j] >= 0 && f.realTimeAt[j] < size);
            }
            break;
        case InjectedFault::Unplugged:
            QVERIFY(f.unplugAfter < size && f.replugAfterMs > 0);
            break;
        default:
            break;
        }
    }
    QVERIFY(kinds.contains(InjectedFault::Busy));
    QCOMPARE(kinds.size(), 9); // every kind of answer fault but the checksum
    // On the Transfer stream, a 133-byte bulk dump is struck as well.
    QVERIFY(always.nextAnswer(ChaosSchedule::Stream::Transfer, 133, true, false).injected);
    // A rate of 0 never fails a write, and a rate of 1 always refuses one.
    QVERIFY(!ChaosSchedule(11, 0.0).failsWrite());
    QVERIFY(ChaosSchedule(11, 1.0).refusesWrite());
}

void TestInstrument::chaosFromTheSettings()
{
    VirtualInstrumentContent content = quickContent();
    QString error;
    // chaos=5 with chaos-rate=1 turns chaos on through the settings parser rather than by setting
    // fields.
    QVERIFY(content.config.parse("chaos=5\nchaos-rate=1\n", &error));
    Session session(content);
    // Every answer gets a fault, and the log hears of each as it strikes.
    for (int i = 0; i < 5; ++i)
        QVERIFY(session.send(InstrumentMessages::parameterRequest(kStatusAddress)) ||
                !session.driver.instrument().isPresent());
    QTRY_VERIFY_WITH_TIMEOUT(session.driver.instrument().faultLog().nextSequence() >= 1, 10000);
    // Chaos is stopped before the Session destructor stops the port.
    session.driver.instrument().stopChaos();
}

void TestInstrument::replugBringsTheInstrumentBack()
{
    Session session(quickContent());
    QVERIFY(session.port);
    QVector<UsbDeviceDescriptor> list;
    session.driver.unplug();
    // The count is read at once, with no wait, so unplug must call devicesChanged before it
    // returns.
    QCOMPARE(session.changes.changes.load(), 1);
    QVERIFY(session.driver.getDeviceList(&list) && list.isEmpty());
    session.driver.replug();
    QCOMPARE(session.changes.changes.load(), 2);
    QVERIFY(session.driver.getDeviceList(&list));
    QCOMPARE(list.size(), 1);
    // A port opened before the unplug stays dead, as the node of a re-plugged device is a new
    // one; a port opened now answers.
    QVERIFY(!session.send(InstrumentMessages::parameterRequest(kStatusAddress)));
    // The dead port is stopped and released before a new one is opened on the same index.
    session.port->stop();
    session.port.reset();
    std::unique_ptr<IUsbBulkDevice> device = session.driver.openDevice(0);
    QVERIFY(device);
    std::unique_ptr<IUsbBulkPort> port = device->openPort(0);
    QVERIFY(port);
    Receiver receiver;
    QVERIFY(port->advise(&receiver));
    const QByteArray request = InstrumentMessages::parameterRequest(kStatusAddress);
    QVERIFY(port->write(reinterpret_cast<const quint8 *>(request.constData()), quint32(request.size())));
    QVERIFY(receiver.waitForMessages(1));
    port->stop();
    const QVector<InjectedFault> log = session.driver.instrument().faultLog().since(0);
    // Unplug and replug are both logged, in that order; the status request answered on the new
    // port adds no entry.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].kind, InjectedFault::Unplugged);
    QCOMPARE(log[1].kind, InjectedFault::Replugged);
}

void TestInstrument::muteAnswersNothing()
{
    VirtualInstrumentContent content = quickContent();
    content.config.mute = true;
    Session session(content);
    QVERIFY(session.send(InstrumentMessages::dumpRequest(kFirmwareVersionAddress)));
    // The 300 ms wait must run out with no message.
    QVERIFY(!session.receiver.waitForMessages(1, 300));
}

void TestInstrument::portsOpenOnceAndCanFail()
{
    VirtualInstrumentContent content = quickContent();
    content.config.ports = 2;
    // Driven without a Session so that ports can be opened by hand.
    VirtualInstrumentDriver driver(content);
    auto device = driver.openDevice(0);
    quint32 ports = 0;
    QVERIFY(device->getPortCount(&ports));
    QCOMPARE(ports, 2u);
    auto first = device->openPort(0);
    QVERIFY(first);
    QVERIFY(!device->openPort(0)); // busy
    QVERIFY(device->openPort(1));
    // Port indices run from 0 to ports - 1, so 2 is out of range for two ports.
    QVERIFY(!device->openPort(2));
    // Resetting the unique_ptr closes port 0 so it can be opened again.
    first.reset();
    QVERIFY(device->openPort(0)); // free again

    content.config.openFails = true;
    VirtualInstrumentDriver failing(content);
    // With open-fails set, the device still opens; only its port refuses.
    QVERIFY(!failing.openDevice(0)->openPort(0));
}

void TestInstrument::demoSongsPlayInAnySequencer()
{
    QString python = QStringLiteral("/usr/bin/python3"); // the interpreter python3-mido is installed for
    // Falls back to the first python3 found on the search path.
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 not found (scripts/setup installs it)");
    QTemporaryDir dir;
    for (const StoredSong &song : demoSongs()) {
        const QString path = dir.filePath(QString::fromUtf8(song.name) + QStringLiteral(".mid"));
        // Each demo song is written as a .mid file named after the song, and convert must return
        // 0.
        QCOMPARE(SongSmfConverter::convert(song.data.constData(), song.data.size(), path), 0);

        // An independent reader must take the file and find drums, bass and chords on their
        // channels, with tempo and meter.
        QProcess reader;
        // SMF_CHECKER is the script python runs on the file's path.
        reader.start(python, {QStringLiteral(SMF_CHECKER), path});
        QVERIFY(reader.waitForFinished(60000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QStringList lines =
            QString::fromLatin1(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
        // The header must read as a format 1 standard MIDI file with 480 ticks per quarter note
        // and 4 tracks.
        QCOMPARE(lines.value(0), QStringLiteral("type=1 division=480 tracks=4"));
        QMap<int, int> notesByChannel;
        bool tempo = false, meter = false;
        for (const QString &line : lines.mid(1)) {
            // Each later line is read from its third space-separated field onward as the hex bytes
            // of one event.
            const QByteArray bytes = QByteArray::fromHex(line.section(QLatin1Char(' '), 2).toLatin1());
            // A note-on is status 0x9n with a nonzero velocity; velocity 0 acts as a note-off and
            // is not counted. The low nibble is the channel, and 9 is the General MIDI drum
            // channel.
            if (bytes.size() == 3 && (quint8(bytes[0]) & 0xF0) == 0x90 && bytes[2] != 0)
                ++notesByChannel[quint8(bytes[0]) & 0x0F];
            // FF 51 starts the tempo meta event and FF 58 the time signature.
            tempo = tempo || bytes.startsWith("\xFF\x51");
            meter = meter || bytes.startsWith("\xFF\x58");
        }
        QVERIFY(tempo && meter);
        QVERIFY2(notesByChannel.value(9) >= 32 && notesByChannel.value(1) >= 24 &&
                     notesByChannel.value(2) >= 24,
                 song.name.constData());
    }
}

void TestInstrument::choiceFromArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("environment"); // "-" for unset
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("left");
    const QString prog = QStringLiteral("quorvane-cli");
    const QString devices = QStringLiteral("devices");
    // The program name stays first in every row's remaining arguments.
    QTest::newRow("nothing") << QStringList{prog, devices} << QByteArray("-") << false << QString()
                             << QStringList{prog, devices};
    QTest::newRow("option alone") << QStringList{prog, QStringLiteral("--virtual-instrument"), devices}
                                  << QByteArray("-") << true << QString() << QStringList{prog, devices};
    // The option may come after other arguments; the folder follows the = sign, and the option
    // itself is removed.
    QTest::newRow("option with folder")
        << QStringList{prog, devices, QStringLiteral("--virtual-instrument=/tmp/v")} << QByteArray("-")
        << true << QStringLiteral("/tmp/v") << QStringList{prog, devices};
    // An empty variable enables the instrument without a folder.
    QTest::newRow("environment empty")
        << QStringList{prog} << QByteArray("") << true << QString() << QStringList{prog};
    QTest::newRow("environment folder") << QStringList{prog} << QByteArray("/srv/content") << true
                                        << QStringLiteral("/srv/content") << QStringList{prog};
    // The command-line option decides, so the folder from the environment is ignored.
    QTest::newRow("option beats environment")
        << QStringList{prog, QStringLiteral("--virtual-instrument")} << QByteArray("/srv/content") << true
        << QString() << QStringList{prog};
    // Arguments after -- are left as they are, so an option there is not taken.
    QTest::newRow("after --") << QStringList{prog, QStringLiteral("--"),
                                             QStringLiteral("--virtual-instrument")}
                              << QByteArray("-") << false << QString()
                              << QStringList{prog, QStringLiteral("--"),
                                             QStringLiteral("--virtual-instrument")};
}

void TestInstrument::choiceFromArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, environment);
    QFETCH(bool, enabled);
    QFETCH(QString, folder);
    QFETCH(QStringList, left);
    // "-" unsets the variable; any other value, the empty one included, sets it.
    if (environment == "-")
        qunsetenv(VirtualInstrumentChoice::kEnvironment);
    else
        qputenv(VirtualInstrumentChoice::kEnvironment, environment);
    // take removes from arguments what it reads, so left is what remains afterwards.
    const VirtualInstrumentChoice choice = VirtualInstrumentChoice::take(&arguments);
    // Unset straight away, so the next row and later tests start without the variable.
    qunsetenv(VirtualInstrumentChoice::kEnvironment);
    QCOMPARE(choice.enabled, enabled);
    QCOMPARE(choice.folder, folder);
    QCOMPARE(arguments, left);
}

void TestInstrument::virtualEntriesFollowRealOnes()
{
    VirtualInstrumentContent real = quickContent();
    real.config.name = QStringLiteral("Real");
    std::vector<std::unique_ptr<IUsbBulkDriver>> drivers;
    drivers.push_back(std::make_unique<VirtualInstrumentDriver>(real));
    // The raw pointer is handed straight to a unique_ptr, which the composite then owns along with
    // the vector.
    auto *virtualDriver = new VirtualInstrumentDriver(quickContent());
    drivers.push_back(std::unique_ptr<IUsbBulkDriver>(virtualDriver));
    // The composite lists each driver's devices in the order the drivers are given, the real one
    // first.
    CompositeUsbBulkDriver composite(std::move(drivers));
    QVector<UsbDeviceDescriptor> list;
    QVERIFY(composite.getDeviceList(&list));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].name, QStringLiteral("Real"));
    QCOMPARE(list[1].name, QStringLiteral("VESPERA"));
    // Index 1 reaches the second driver's device, and index 2 lies past the combined list.
    QVERIFY(composite.openDevice(1));
    QVERIFY(!composite.openDevice(2));
}

QTEST_GUILESS_MAIN(TestInstrument)
#include "tst_instrument.moc"
