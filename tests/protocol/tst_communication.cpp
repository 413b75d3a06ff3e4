#include "desktop/ProgramIdentity.h"
#include "instrument/DemoPerformance.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/ModelMemAPI.h"
#include "model/ModelMemAPIAssistant.h"
#include "model/ModelParameters.h"
#include "model/ResultCodes.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongList.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

namespace {

constexpr int kWaitMs = 8000; // generous: a loaded two-core machine

// What the views would hear.
class Recorder : public ModelMemAPIAssistant
{
public:
    QList<int> connections;
    QList<int> results;
    QList<int> statuses;
    QStringList firmware;
    int deviceListChanges = 0;
    void connectionStateChanged(int state) override { connections << state; }
    void communicationResultChanged(int result) override { results << result; }
    void statusMessageResultChanged(int result) override { statuses << result; }
    void firmwareVersionChanged(const QString &text) override { firmware << text; }
    void deviceListChanged() override { ++deviceListChanges; }
};

// A model talking to a virtual instrument, as the program runs it.
struct Rig
{
    VirtualInstrument *instrument = nullptr;
    std::unique_ptr<ModelMemAPI> model;
    Recorder view;

    explicit Rig(const VirtualInstrumentContent &content)
    {
        auto driver = std::make_unique<VirtualInstrumentDriver>(content);
        instrument = &driver->instrument();
        model = std::make_unique<ModelMemAPI>(std::move(driver));
        model->completeRegistration();
        model->addAssistant(&view);
    }
    ~Rig() { model->removeAssistant(&view); }
    ModelCommunicationManager *manager() { return model->manager(); }
    int connection() { return model->getIntCurrent(kConnectionState); }
    int state() { return model->getIntCurrent(kCommunicationState); }
    int result() { return model->getIntCurrent(kCommunicationResult); }
    int status() { return model->getIntCurrent(kStatusMessageResult); }
};

// The edit buffer holds one Latin-1 character per byte, zero bytes included.
QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

VirtualInstrumentContent content()
{
    return VirtualInstrumentContent::builtIn();
}

// Waits as the GUI thread does in a library load or save: asleep, without its event loop.
template <typename Done> bool sleepUntil(Done done, int timeoutMs = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

#define WAIT_ONLINE(rig) QTRY_COMPARE_WITH_TIMEOUT((rig).connection(), 2, kWaitMs)
#define WAIT_IDLE(rig) QTRY_COMPARE_WITH_TIMEOUT((rig).state(), 0, kWaitMs)

} // namespace

class TestCommunication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connectsFirmwareThenStatusThenOnline();
    void refusesUnsupportedInstruments_data();
    void refusesUnsupportedInstruments();
    void busyInstrumentComesBackOnline();
    void muteInstrumentTimesOut();
    void portThatFailsToOpen();
    void noAssignGoesOffline();
    void receivesAndSendsAPerformance();
    void otherDeviceNumberGoesBack();
    void failedSendSwitchesAutoSyncOff();
    void brokenTransfersFailAndLeaveTheLinkUsable_data();
    void brokenTransfersFailAndLeaveTheLinkUsable();
    void songListAndExport();
    void longSongListComesWhole();
    void emptySongGivesResultOne();
    void unplugMidTransferEndsIt();
    void refusesRequestsUnlessOnlineAndIdle();
    void staleTimeOutLeavesTheNextTransferAlone();
    void staleFirmwareAnswerAfterChoosingAgain();
    void lateBlockAfterAFinishedTransfer();
    void damagedMessageWithoutATransferFailsNothing_data();
    void damagedMessageWithoutATransferFailsNothing();
    void portClosedBeforeTheLinksOutcomeArrives_data();
    void portClosedBeforeTheLinksOutcomeArrives();
    void readFailureClosesThePort();
    void damagedPerformanceIsNotSent_data();
    void damagedPerformanceIsNotSent();

private:
    TestEnvironment m_environment;
};

void TestCommunication::initTestCase()
{
    QVERIFY(m_environment.setUp());
}

void TestCommunication::init()
{
    QSettings settings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    settings.clear();
    settings.sync();
}

void TestCommunication::connectsFirmwareThenStatusThenOnline()
{
    Rig rig(content());
    // The default "DeviceName" setting picks the instrument at start-up.
    QCOMPARE(rig.model->deviceNames(), (QStringList{QStringLiteral("No Assign"), QStringLiteral("VESPERA")}));
    QCOMPARE(rig.model->currentDeviceIndex(), 1);
    QCOMPARE(rig.model->getStrCurrent(kDeviceName), QStringLiteral("VESPERA"));
    QCOMPARE(rig.model->getIntCurrent(kGeneralEditFlagForApp), 0);
    WAIT_ONLINE(rig);
    QCOMPARE(rig.view.firmware.value(0), QStringLiteral("1.20.0"));
    QCOMPARE(rig.model->firmwareVersionString(), QStringLiteral("1.20.0"));
    // The link's threads store the state at once; views hear of it from the GUI thread after.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.view.connections.isEmpty() && rig.view.connections.last() == 2, kWaitMs);
    QCOMPARE(rig.view.connections.value(0), 1); // the firmware answer: not ready yet
    QCOMPARE(rig.status(), int(kStatusNormal));
    QVERIFY(rig.manager()->isFirmwareVersionReceived());
    QVERIFY(rig.manager()->isCompatibleProtocolVersionWithDevice(0));
}

void TestCommunication::refusesUnsupportedInstruments_data()
{
    QTest::addColumn<quint32>("firmware");
    QTest::addColumn<int>("protocolMinor");
    QTest::newRow("firmware 1.1.9.2") << quint32(0x01010902) << 3;
    QTest::newRow("protocol 1.2") << quint32(0x01020000) << 2;
    QTest::newRow("protocol 1.4") << quint32(0x01020000) << 4;
}

void TestCommunication::refusesUnsupportedInstruments()
{
    QFETCH(quint32, firmware);
    QFETCH(int, protocolMinor);
    VirtualInstrumentContent c = content();
    c.config.firmware = firmware;
    c.config.protocolMinor = quint8(protocolMinor);
    Rig rig(c);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), int(kStatusUnsupported), kWaitMs);
    // Nothing that comes later may take the refusal back: two poll periods without a change.
    QTest::qWait(2 * ModelCommunicationManager::kPollIntervalMs);
    QCOMPARE(rig.connection(), 1);
    QCOMPARE(rig.status(), int(kStatusUnsupported));
    QCOMPARE(ModelParameters::resultMessage(rig.status()), QStringLiteral("Firmware version error."));
    rig.model->setStrCurrent(kPerformanceEditBufferData, latin1(demoPerformance()));
    QVERIFY(!rig.manager()->sendPerformance());
}

void TestCommunication::busyInstrumentComesBackOnline()
{
    VirtualInstrumentContent c = content();
    c.config.busy = true;
    Rig rig(c);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), int(kStatusBusy), kWaitMs);
    QCOMPARE(ModelParameters::resultMessage(rig.status()), QStringLiteral("Busy"));
    QCOMPARE(rig.connection(), 1);
    rig.instrument->setBusy(false);
    WAIT_ONLINE(rig);
    QCOMPARE(rig.status(), int(kStatusNormal));
    rig.instrument->setBusy(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), int(kStatusBusy), kWaitMs);
    QCOMPARE(rig.connection(), 1);
}

void TestCommunication::muteInstrumentTimesOut()
{
    VirtualInstrumentContent c = content();
    c.config.mute = true;
    Rig rig(c);
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), int(kStatusNoAnswer), kWaitMs);
    QCOMPARE(ModelParameters::resultMessage(rig.status()), QStringLiteral("Time out error."));
    QCOMPARE(rig.connection(), 1);
    QVERIFY(!rig.manager()->isFirmwareVersionReceived());
}

void TestCommunication::portThatFailsToOpen()
{
    VirtualInstrumentContent c = content();
    c.config.openFails = true;
    Rig rig(c);
    QCOMPARE(rig.status(), int(kStatusPortFailed));
    QCOMPARE(ModelParameters::resultMessage(rig.status()), QStringLiteral("Port open error."));
    QCOMPARE(rig.connection(), 1);
    QTest::qWait(700); // more than a poll period: nothing polls a port that is not open
    QCOMPARE(rig.status(), int(kStatusPortFailed));
}

void TestCommunication::noAssignGoesOffline()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    rig.model->selectDevice(0);
    QCOMPARE(rig.connection(), 0);
    QCOMPARE(rig.status(), int(kStatusNormal));
    QCOMPARE(rig.model->getStrCurrent(kDeviceName), QStringLiteral("No Assign"));
    QTest::qWait(1200); // two poll periods and more: no poll brings it back
    QCOMPARE(rig.connection(), 0);
    rig.model->selectDevice(1);
    WAIT_ONLINE(rig);
}

void TestCommunication::receivesAndSendsAPerformance()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    QVERIFY(rig.manager()->requestPerformance());
    QCOMPARE(rig.state(), 2);
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSuccess));
    QCOMPARE(rig.model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), demoPerformance());
    QCOMPARE(rig.model->getStrCurrent(kPerformanceName), QStringLiteral("Velvet Horizon      "));
    QVERIFY(!rig.model->getStrCurrent(kPerformanceDataAcquisitionDate).isEmpty());
    QCOMPARE(rig.model->getIntCurrent(kProtocolVersion), 0x01030000);
    QCOMPARE(rig.model->getIntCurrent(kPerformanceDataEditFlag), 1);
    QCOMPARE(rig.model->getIntCurrent(kGeneralEditFlagForApp), 1);

    // Every byte value of a bulk's data area goes back as it came.
    const QByteArray sent = buildPerformance("Sent Back", 30, 100);
    rig.model->setStrCurrent(kPerformanceEditBufferData, latin1(sent));
    QVERIFY(rig.manager()->sendPerformance());
    QCOMPARE(rig.state(), 3);
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSuccess));
    QCOMPARE(rig.instrument->performance(), sent);
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 1);

    // Each thread tells a profiler whose it is; the virtual instrument's say they are not ours.
    QStringList names;
    for (const QString &task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLatin1(comm.readAll().trimmed());
    }
    for (const char *name : {"link-events", "link-input", "link-output", "poll-status", "poll-firmware",
                             "watch-receive", "watch-send", "virtual-deliver"})
        QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(QLatin1Char(' '))));
}

void TestCommunication::otherDeviceNumberGoesBack()
{
    // An instrument set to device number 3 answers with it in every bulk dump.
    const QByteArray demo = demoPerformance();
    QByteArray numbered = demo;
    for (int at = 0; at < numbered.size(); at = numbered.indexOf(char(0xF7), at) + 1)
        numbered[at + 2] = 0x03;
    VirtualInstrumentContent c = content();
    c.performance = numbered;
    Rig rig(c);
    WAIT_ONLINE(rig);
    QVERIFY(rig.manager()->requestPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), 0);
    // Kept with the program's number, and sent back as received.
    QCOMPARE(rig.model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), demo);
    QVERIFY(rig.manager()->sendPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), 0);
    QCOMPARE(rig.instrument->performance(), demo);

    // A performance stored with the instrument's number still goes out, with the program's.
    rig.model->setStrCurrent(kPerformanceEditBufferData, latin1(numbered));
    QVERIFY(rig.manager()->sendPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), 0);
    QCOMPARE(rig.instrument->performance(), demo);
}

void TestCommunication::failedSendSwitchesAutoSyncOff()
{
    VirtualInstrumentContent c = content();
    c.config.writeResult = 1; // the instrument reports a failed write
    Rig rig(c);
    WAIT_ONLINE(rig);
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 1);
    rig.model->setStrCurrent(kPerformanceEditBufferData, latin1(demoPerformance()));
    QVERIFY(rig.manager()->sendPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultFailed));
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 0);
}

void TestCommunication::brokenTransfersFailAndLeaveTheLinkUsable_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("cause"); // what the link says it saw
    QTest::newRow("checksum of the name block")
        << QStringLiteral("corrupt") << int(ModelCommunicationManager::kDamagedMessage);
    // A loss the port reports names itself; one without a trace shows in what follows it.
    QTest::newRow("song block lost, reported")
        << QStringLiteral("drop-song-block") << int(ModelCommunicationManager::kBytesLost);
    QTest::newRow("song block lost silently")
        << QStringLiteral("lose-song-block") << int(ModelCommunicationManager::kIncompleteAnswer);
    QTest::newRow("performance block lost, reported")
        << QStringLiteral("drop-performance-block") << int(ModelCommunicationManager::kBytesLost);
    QTest::newRow("footer lost silently")
        << QStringLiteral("lose-footer") << int(ModelCommunicationManager::kAnswerBrokeOff);
    QTest::newRow("no answer at all") << QStringLiteral("mute") << int(ModelCommunicationManager::kNoAnswer);
}

void TestCommunication::brokenTransfersFailAndLeaveTheLinkUsable()
{
    QFETCH(QString, fault);
    QFETCH(int, cause);
    VirtualInstrumentContent c = content();
    c.config.songBlockBytes = 100; // several blocks a song
    Rig rig(c);
    WAIT_ONLINE(rig);
    QVERIFY(rig.manager()->requestSongList());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSuccess));

    if (fault == QLatin1String("corrupt")) {
        rig.instrument->corruptBulkDumpFromNow(2); // header, then the name block
        QVERIFY(rig.manager()->requestPerformance());
    } else if (fault == QLatin1String("drop-song-block")) {
        rig.instrument->dropMessageFromNow(2);
        QVERIFY(rig.manager()->requestSongData(1));
    } else if (fault == QLatin1String("lose-song-block")) {
        rig.instrument->loseMessageFromNow(2);
        QVERIFY(rig.manager()->requestSongData(1));
    } else if (fault == QLatin1String("drop-performance-block")) {
        // The status answer the request's poll change asks for, header, then the 20th block.
        rig.instrument->dropMessageFromNow(22);
        QVERIFY(rig.manager()->requestPerformance());
    } else if (fault == QLatin1String("mute")) {
        rig.instrument->setMute(true);
        QVERIFY(rig.manager()->requestSongData(1));
    } else {
        // The status answer the request's poll change asks for, header, 48 blocks, footer.
        rig.instrument->loseMessageFromNow(51);
        QVERIFY(rig.manager()->requestPerformance());
    }
    WAIT_IDLE(rig);
    rig.instrument->setMute(false);
    QCOMPARE(rig.result(), int(kResultFailed));
    QCOMPARE(ModelParameters::resultMessage(rig.result()), QStringLiteral("Time out error."));
    QCOMPARE(int(rig.manager()->lastFailureCause()), cause);

    // The status poll brings the link back, and the next transfer works.
    WAIT_ONLINE(rig);
    QVERIFY(rig.manager()->requestPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSuccess));
    QCOMPARE(rig.model->getStrCurrent(kPerformanceEditBufferData).toLatin1(), demoPerformance());
}

void TestCommunication::longSongListComesWhole()
{
    // 128 songs with long names: the list is larger than one bulk dump holds, and every block
    // of it counts.
    VirtualInstrumentContent c = content();
    c.songs.clear();
    for (int i = 0; i < 128; ++i) {
        StoredSong song;
        song.number = quint16(i);
        song.date = 20260101 + quint32(i);
        song.name = QByteArray::number(i).rightJustified(3, '0') + ' ' + QByteArray(110, char('a' + i % 26));
        song.data = QByteArray(8, char(i));
        c.songs.append(song);
    }
    Rig rig(c);
    WAIT_ONLINE(rig);
    QVERIFY(rig.model->requestSongList());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), 0);
    const auto list = rig.model->songList();
    QCOMPARE(list.size(), 128);
    QCOMPARE(list.last().name, QStringLiteral("127 ") + QString(110, QLatin1Char('a' + 127 % 26)));
}

void TestCommunication::songListAndExport()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    QVERIFY(rig.model->requestSongList());
    QCOMPARE(rig.state(), 4);
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSuccess));
    QStringList names;
    for (const auto &entry : rig.model->songList())
        names << entry.name;
    QCOMPARE(names, (QStringList{QStringLiteral("Night Drive"), QStringLiteral("Shuffle Road"),
                                 QStringLiteral("Sunday Waltz")}));

    QVERIFY(rig.model->requestSongData(2));
    QCOMPARE(rig.state(), 5);
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSuccess));
    const QString path = rig.model->lastExportPath();
    QVERIFY(path.endsWith(QStringLiteral("/Sunday Waltz.mid")));
    QVERIFY(path.startsWith(m_environment.dataFolder()));

    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess reader;
    reader.start(python, {QStringLiteral(SMF_CHECKER), path});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    QVERIFY(reader.readAllStandardOutput().startsWith("type=1 division=480 tracks=4"));
}

void TestCommunication::emptySongGivesResultOne()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    QVERIFY(rig.model->requestSongList());
    WAIT_IDLE(rig);
    QVERIFY(rig.model->requestSongData(99)); // the instrument has no such song
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSongMissing));
    QCOMPARE(rig.connection(), 2); // a missing song does not drop the link
}

void TestCommunication::unplugMidTransferEndsIt()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    rig.instrument->unplugAfterBytesFromNow(300);
    QVERIFY(rig.manager()->requestPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultFailed));
    QVERIFY(rig.connection() != 2);
    QTRY_VERIFY_WITH_TIMEOUT(rig.view.deviceListChanges >= 1, kWaitMs);
    QCOMPARE(rig.model->deviceNames(), QStringList{QStringLiteral("No Assign")});
}

void TestCommunication::refusesRequestsUnlessOnlineAndIdle()
{
    VirtualInstrumentContent c = content();
    c.config.rate = 2000; // slow enough to catch the transfer running
    Rig rig(c);
    WAIT_ONLINE(rig);
    QVERIFY(rig.manager()->requestPerformance());
    QVERIFY(!rig.manager()->requestPerformance());
    QVERIFY(!rig.manager()->requestSongList());
    QVERIFY(!rig.model->requestSongData(1));
    QVERIFY(!rig.manager()->isPendingStepDone(8));
    rig.model->selectDevice(0); // ends the running transfer
    QCOMPARE(rig.state(), 0);
    QCOMPARE(rig.result(), int(kResultFailed));
    QVERIFY(!rig.manager()->requestPerformance());
}

void TestCommunication::staleTimeOutLeavesTheNextTransferAlone()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    // A receive that times out while the GUI thread sleeps in a wait, as a library load does;
    // the link's threads finish it meanwhile.
    rig.manager()->setSynchronousHandling(true);
    rig.instrument->loseMessageFromNow(2); // the status answer the request asks for, then the header
    QVERIFY(rig.manager()->requestPerformance());
    QVERIFY(sleepUntil([&rig] { return rig.state() == 0; }));

    // The load's send starts before the GUI thread has seen that time-out.
    const QByteArray sent = buildPerformance("After The Wait", 6, 40);
    rig.model->setStrCurrent(kPerformanceEditBufferData, latin1(sent));
    QVERIFY(rig.manager()->sendPerformance());
    rig.manager()->setSynchronousHandling(false);
    WAIT_IDLE(rig);
    // The stale time-out was queued while the GUI thread slept: what is queued now runs after it.
    bool queuedRan = false;
    QMetaObject::invokeMethod(
        rig.manager(), [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(queuedRan, kWaitMs);
    QCOMPARE(rig.state(), 0);
    QCOMPARE(rig.result(), int(kResultSuccess));
    QCOMPARE(rig.instrument->performance(), sent);
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 1);
    QCOMPARE(rig.connection(), 2);
    QVERIFY(!rig.view.results.contains(kResultFailed));
}

void TestCommunication::staleFirmwareAnswerAfterChoosingAgain()
{
    // Answers come late, so the first instrument's is still queued when it is chosen again.
    VirtualInstrumentContent c = content();
    c.config.delayMs = 100;
    Rig rig(c);
    QVERIFY(sleepUntil([&rig] { return rig.connection() == 1; })); // the firmware answer is in
    rig.model->selectDevice(0);
    rig.model->selectDevice(1);
    WAIT_ONLINE(rig);
    QVERIFY(rig.manager()->isFirmwareVersionReceived());
}

void TestCommunication::lateBlockAfterAFinishedTransfer()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    QVERIFY(rig.manager()->requestPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultSuccess));
    // A performance block nobody waits for any more re-arms the receive watchdog; its firing
    // must not fail the transfer that has already succeeded.
    const QByteArray block = InstrumentMessages::bulkDump({0x31, 0x00, 0x00}, QByteArray(20, 'x'));
    rig.manager()->dataReceived(reinterpret_cast<const quint8 *>(block.constData()), block.size());
    // The watchdog fires within two of its periods; its firing must change nothing.
    QTest::qWait(2 * ModelCommunicationManager::kReceiveTimeoutMs + 500);
    QCOMPARE(rig.result(), int(kResultSuccess));
    QCOMPARE(rig.connection(), 2);
    QVERIFY(!rig.view.results.contains(kResultFailed));
}

void TestCommunication::damagedMessageWithoutATransferFailsNothing_data()
{
    QTest::addColumn<bool>("afterFailure");
    QTest::newRow("after a success") << false;
    QTest::newRow("the rest of a failed transfer") << true;
}

void TestCommunication::damagedMessageWithoutATransferFailsNothing()
{
    QFETCH(bool, afterFailure);
    Rig rig(content());
    WAIT_ONLINE(rig);
    QByteArray damaged = InstrumentMessages::bulkDump({0x31, 0x00, 0x00}, QByteArray(20, 'x'));
    damaged[damaged.size() - 2] = char((damaged[damaged.size() - 2] + 1) & 0x7F);
    const auto deliver = [&rig, &damaged] {
        rig.manager()->dataReceived(reinterpret_cast<const quint8 *>(damaged.constData()), damaged.size());
    };
    int expected = 0;
    if (afterFailure) {
        // A damaged block fails the transfer it belongs to, once.
        rig.instrument->setMute(true);
        QVERIFY(rig.manager()->requestPerformance());
        deliver();
        QCOMPARE(rig.state(), 0);
        QCOMPARE(int(rig.manager()->lastFailureCause()), int(ModelCommunicationManager::kDamagedMessage));
        expected = 0x10002;
    } else {
        QVERIFY(rig.manager()->requestPerformance());
        WAIT_IDLE(rig);
    }
    QCOMPARE(rig.result(), expected);
    const int announced = rig.view.results.count(0x10002);
    const int connection = rig.connection();
    // More of it after the end (the instrument still sending what nobody waits for): nothing
    // more fails, and the link stays as it was.
    deliver();
    QCOMPARE(rig.result(), expected);
    QCOMPARE(rig.view.results.count(0x10002), announced);
    QCOMPARE(rig.connection(), connection);
    QCOMPARE(rig.state(), 0);
}

void TestCommunication::portClosedBeforeTheLinksOutcomeArrives_data()
{
    QTest::addColumn<bool>("linkSucceeds");
    QTest::newRow("the link's thread failed it") << false;
    QTest::newRow("the link's thread finished it") << true;
}

void TestCommunication::portClosedBeforeTheLinksOutcomeArrives()
{
    // The link's thread ends a transfer and queues its outcome for the GUI thread; the port
    // closes, and the GUI thread hears of that first and fails the transfer. The outcome still
    // queued is stale: the transfer has ended once, and stays ended as announced.
    QFETCH(bool, linkSucceeds);
    Rig rig(content());
    WAIT_ONLINE(rig);
    rig.instrument->setMute(true); // nothing but what the test hands over
    QVERIFY(rig.manager()->requestSongList());
    std::thread link([&rig, linkSucceeds] {
        if (!linkSucceeds) {
            rig.manager()->bytesLost();
            return;
        }
        const QByteArray list = rig.instrument->songList();
        const QByteArray dump = InstrumentMessages::songDumps(kSongListAddress, list, list.size()).value(0);
        rig.manager()->dataReceived(reinterpret_cast<const quint8 *>(dump.constData()), dump.size());
    });
    link.join();
    QCOMPARE(rig.state(), 4); // the GUI thread has not heard yet
    rig.instrument->unplug();
    QVERIFY(sleepUntil([&rig] { return rig.model->currentDeviceIndex() == -1; })); // the port closed
    rig.manager()->receivedDeviceStateChangedEvent();
    QCOMPARE(rig.state(), 0);
    QCOMPARE(rig.result(), 0x10002);
    QCOMPARE(rig.view.results.count(0x10002), 1);
    QCoreApplication::sendPostedEvents(); // what the link's thread queued
    QCOMPARE(rig.result(), 0x10002);
    QCOMPARE(rig.view.results.count(0x10002), 1);
    QVERIFY(!rig.view.results.contains(0));
    QCOMPARE(rig.state(), 0);
}

void TestCommunication::readFailureClosesThePort()
{
    Rig rig(content());
    WAIT_ONLINE(rig);
    // Reading fails before the answer: the running transfer ends and the link says why at
    // once, instead of staying online until a poll goes unanswered.
    rig.instrument->failReadingFromNow();
    QVERIFY(rig.manager()->requestPerformance());
    WAIT_IDLE(rig);
    QCOMPARE(rig.result(), int(kResultFailed));
    QTRY_COMPARE_WITH_TIMEOUT(rig.status(), int(kStatusPortFailed), kWaitMs);
    QCOMPARE(rig.connection(), 1);
    QTest::qWait(1200); // two poll periods and more: nothing polls a closed port
    QCOMPARE(rig.status(), int(kStatusPortFailed));
    QCOMPARE(rig.connection(), 1);
    QVERIFY(!rig.manager()->requestPerformance());
}

void TestCommunication::damagedPerformanceIsNotSent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = buildPerformance("Damaged", 4, 30);
    // Messages: header 13 bytes, name block and data blocks of 43 bytes, footer.
    QByteArray cut = good;
    cut.remove(13 + 43 + 10, 1);
    QTest::newRow("a byte missing") << cut;
    QByteArray stray = good;
    stray.insert(13 + 43, char(0x90));
    QTest::newRow("a stray status byte") << stray;
    QByteArray checksum = good;
    checksum[13 + 43 + 41] = char((checksum[13 + 43 + 41] + 1) & 0x7F);
    QTest::newRow("a wrong checksum") << checksum;
}

void TestCommunication::damagedPerformanceIsNotSent()
{
    QFETCH(QByteArray, bytes);
    Rig rig(content());
    WAIT_ONLINE(rig);
    const QByteArray before = rig.instrument->performance();
    rig.model->setStrCurrent(kPerformanceEditBufferData, latin1(bytes));
    QVERIFY(!rig.manager()->sendPerformance());
    QCOMPARE(rig.state(), 0);
    QCOMPARE(rig.result(), int(kResultPerformanceDamaged));
    QCOMPARE(ModelParameters::resultMessage(rig.result()),
             QStringLiteral("The performance is damaged and was not sent."));
    QCOMPARE(rig.model->getIntCurrent(kAutomaticSendReceive), 0);
    QTest::qWait(300); // long enough for a send to reach the instrument: none does
    QCOMPARE(rig.instrument->performance(), before);
    QCOMPARE(rig.connection(), 2);
}

QTEST_GUILESS_MAIN(TestCommunication)
#include "tst_communication.moc"
