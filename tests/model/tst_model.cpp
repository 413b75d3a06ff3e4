/*
 * Tests the model's parameter table, clamping, version checks, result messages, observer dispatch,
 * settings storage and instrument backup. init() clears the stored settings before every test, so
 * each model starts from defaults unless a test writes the store first. Views are RecordingView
 * objects that log each callback as one string, and tests compare the whole log, so both order and
 * count matter. Settings tests put FIFOs, folders and symlinks where the settings file lives. They
 * run the model or its writes on a helper thread with a deadline, so a blocking open shows up as a
 * failure rather than a hang. Backup tests build a BackupRig around a virtual instrument and wait
 * until it is online and idle before starting.
 */
#include "desktop/ProgramIdentity.h"
#include "instrument/DemoSongs.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/BackupFolder.h"
#include "model/CommunicationState.h"
#include "model/DisplayText.h"
#include "model/InstrumentBackup.h"
#include "model/ModelMemAPI.h"
#include "model/ModelMemAPIAssistant.h"
#include "model/ResultCodes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records what a view would hear.
class RecordingView : public ModelMemAPIAssistant
{
public:
    // Passes the model to the assistant base; the view is registered separately with addAssistant.
    explicit RecordingView(ModelMemAPI *model) : ModelMemAPIAssistant(model) {}
    // Each callback appends exactly one line, so a test can check both which notifications came
    // and in what order.
    QStringList calls;
    // Runs after the connection line is recorded, which lets a test act from inside a dispatch,
    // for example by removing assistants.
    std::function<void()> onConnection;

    void connectionStateChanged(int state) override
    {
        // The line is recorded before the hook runs, so a view that removes others still shows its
        // own call.
        calls << QStringLiteral("connection %1").arg(state);
        if (onConnection)
            onConnection();
    }
    void communicationStateChanged(int state) override
    {
        calls << QStringLiteral("communication %1").arg(state);
    }
    void statusMessageResultChanged(int r) override { calls << QStringLiteral("status %1").arg(r); }
    void firmwareVersionChanged(const QString &text) override { calls << QStringLiteral("firmware ") + text; }
    void generalEditFlagForAppChanged(int v) override { calls << QStringLiteral("edit %1").arg(v); }
    // The flag prints as 0 or 1, which is what the expected lists spell out.
    void automaticSendReceiveChanged(bool on) override { calls << QStringLiteral("auto %1").arg(on); }
    void performanceNameChanged(const QString &name) override { calls << QStringLiteral("name ") + name; }
    void deviceSelected() override { calls << QStringLiteral("selected"); }
};

// Every test model goes through completeRegistration before use, the same step BackupRig and
// modelStarts perform on their own models.
std::unique_ptr<ModelMemAPI> makeModel()
{
    auto model = std::make_unique<ModelMemAPI>();
    model->completeRegistration();
    return model;
}

QSettings storedSettings()
{
    // Opens the same organization and application store the model uses, so tests can read back
    // what it wrote or seed it beforehand.
    return QSettings(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
}

} // namespace

// A backup of a model on the virtual instrument, into a folder of its own.
struct BackupRig
{
    // Declared first so it is built before the backup and spy that point at it, and destroyed
    // after them, since members are destroyed in reverse order.
    ModelMemAPI model;
    // The folder name comes from the template under the test environment; the folder goes away
    // with the rig.
    QTemporaryDir parent;
    std::unique_ptr<InstrumentBackup> backup;
    // Each emission of finished is kept in order, so a test reads the first run at index 0 and a
    // resumed run at index 1.
    std::unique_ptr<QSignalSpy> finished;

    BackupRig(std::unique_ptr<VirtualInstrumentDriver> driver, const TestEnvironment &environment)
        : model(std::move(driver)), parent(environment.filePath(QStringLiteral("backup-XXXXXX")))
    {
        model.completeRegistration();
        // Registering the Outcome type lets the spy store the signal's argument and lets
        // value<Outcome>() read it back.
        qRegisterMetaType<InstrumentBackup::Outcome>();
        backup = std::make_unique<InstrumentBackup>(&model);
        // The spy is connected right after the backup exists, before any start, so no finished
        // emission is missed.
        finished = std::make_unique<QSignalSpy>(backup.get(), &InstrumentBackup::finished);
    }
    // The link online and idle, and the folder made.
    bool ready()
    {
        // The folder check short-circuits; otherwise qWaitFor keeps processing events for up to
        // 10000 ms until both states match, and returns false on timeout.
        return parent.isValid() && QTest::qWaitFor(
                                       [this] {
                                           return model.connectionState() == kOnline &&
                                                  model.communicationState() == kCommunicationIdle;
                                       },
                                       10000);
    }
};

// Qt Test runs initTestCase once, init before every test, and each *_data slot to feed rows to the
// test of the same name.
class TestModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void printableText_data();
    void printableText();

    void parameterTable();
    void clampedDefaults();
    void firmwareSupport_data();
    void firmwareSupport();
    void firmwareText_data();
    void firmwareText();
    void protocolCheck_data();
    void protocolCheck();
    void resultMessages_data();
    void resultMessages();

    void freshStartDefaults();
    void storedSettingsRestoredWithoutEditMark();
    void autoSyncSwitchWritesSettingAndMarks();
    void deviceNameWrites();
    void editFlagInvertsOnEveryNotification();
    void suppressedWhileStarting();
    void workerThreadReachesNoView();
    void assistantsAddedTwiceAndRemovedDuringDispatch();
    void settingDefaults();
    void waitWhileCommunicating();
    void waitKeepsEventsGoing();
    void settingsThatAreNoFile_data();
    void settingsThatAreNoFile();
    void settingsReplacedWhileRunning_data();
    void settingsReplacedWhileRunning();
    void settingsThroughALinkToAFile();
    void restoringChoicesWritesNothing();
    void unreadableSettingsLinesAreKept();
    void performanceSummary();
    void forwardingWithoutManager();
    void backupWithoutSongListSaysWhy();
    void stoppedBackupKeepsWhatArrived();
    void backupFileFailureSaysWhy();

private:
    // Prepared once in initTestCase; tests take scratch paths from it for temporary folders and
    // link targets.
    TestEnvironment m_environment;
};

void TestModel::initTestCase()
{
    // A failed setUp ends the whole run, as every later test needs the environment's paths.
    QVERIFY(m_environment.setUp());
}

void TestModel::init()
{
    // The store is cleared and synced to disk before each test, so a model built next sees nothing
    // left by an earlier test.
    QSettings settings = storedSettings();
    settings.clear();
    settings.sync();
}

void TestModel::parameterTable()
{
    auto model = makeModel();
    // The whole list is compared, so the exact order counts, including where 0 falls among the
    // other ids, not just which ids are present.
    const QList<ParamId> order = {1, 2, 3, 4, 5, 6, 7, 8, 1000, 1001, 0, 1002, 1003, 1004, 1005};
    QCOMPARE(model->getParamIds(), order);

    struct Row
    {
        ParamId id;
        qint32 min, max, def, flags;
    };
    // Each row gives min, max, default and flags; the loop also expects the init value to equal
    // the default. Only kGeneralEditFlag has a different flags value.
    const Row rows[] = {
        {kConnectionState, 0, 2, 0, 0x122},
        {kCommunicationState, 0, 5, 0, 0x122},
        {kCommunicationResult, 0, 0x10005, 0x10005, 0x122},
        {kStatusMessageResult, 6, 0x1000B, 6, 0x122},
        {kFirmwareVersion, 0, 0x7F7F7F7F, 0, 0x122},
        {kGeneralEditFlag, 0, 1, 0, 0x423},
        {kPerformanceDataEditFlag, 0, 1, 0, 0x122},
        {kGeneralEditFlagForApp, 0, 1, 0, 0x122},
        {kFileFormatVersion, 0x01000000, 0x7FFFFFFF, 0x01000000, 0x122},
        {kAutomaticSendReceive, 0, 1, 1, 0x122},
        {kProtocolVersion, 0, 0x7F7F7F7F, 0, 0x122},
    };
    for (const Row &row : rows) {
        QVERIFY(model->isIntParam(row.id));
        QCOMPARE(model->getIntMin(row.id), row.min);
        QCOMPARE(model->getIntMax(row.id), row.max);
        QCOMPARE(model->getIntDefault(row.id), row.def);
        QCOMPARE(model->getIntInit(row.id), row.def);
        QCOMPARE(model->getParamFlags(row.id), row.flags);
    }
    // With the store cleared, the current device name is the "No Assign" entry.
    QCOMPARE(model->getStrCurrent(kDeviceName), QStringLiteral("No Assign"));
    for (ParamId id : {kPerformanceName, kPerformanceDataAcquisitionDate, kPerformanceEditBufferData}) {
        QVERIFY(model->isStrParam(id));
        QCOMPARE(model->getStrDefault(id), QString());
    }
    bool ok = false;
    // A known name returns its id and sets ok.
    QCOMPARE(model->getParamIdByName(QStringLiteral("kPerformanceName"), &ok), ParamId(kPerformanceName));
    QVERIFY(ok);
    // This name yields id 0; ok is not checked for this call.
    QCOMPARE(model->getParamIdByName(QStringLiteral("kAutomaticSendReceive"), &ok), ParamId(0));
}

void TestModel::clampedDefaults()
{
    auto model = makeModel();
    // The table gives kStatusMessageResult a minimum and default of 6, which kStatusNormal must
    // match for this to hold.
    QCOMPARE(model->getIntCurrent(kStatusMessageResult), int(kStatusNormal));
    // 0 is below the minimum 6 and the value reads back 6. Clamping to the minimum and falling
    // back to the default give the same result here.
    model->setIntCurrent(kStatusMessageResult, 0);
    QCOMPARE(model->getIntCurrent(kStatusMessageResult), int(kStatusNormal));
    // 0 is below the minimum 0x01000000, which is also the default, so that is what reads back.
    model->setIntCurrent(kFileFormatVersion, 0);
    QCOMPARE(model->getIntCurrent(kFileFormatVersion), 0x01000000);
    // ok starts true so the test can see getNumString turn it false. The default firmware version
    // 0 is unsupported and yields no text.
    bool ok = true;
    QCOMPARE(model->getNumString(kFirmwareVersion, &ok), QString());
    QVERIFY(!ok);
}

static qint32 version(int b3, int b2, int b1, int b0)
{
    // Packs the four bytes high to low, so version(1, 1, 9, 3) is 0x01010903. Shifting quint32
    // values avoids signed overflow when b3 is 0x80 or more, which makes the "top bit" row a
    // negative qint32.
    return qint32((quint32(b3) << 24) | (quint32(b2) << 16) | (quint32(b1) << 8) | quint32(b0));
}

void TestModel::firmwareSupport_data()
{
    QTest::addColumn<qint32>("version");
    QTest::addColumn<bool>("supported");
    QTest::newRow("1.1.9.3") << version(1, 1, 9, 3) << true;
    QTest::newRow("1.1.9.2") << version(1, 1, 9, 2) << false;
    QTest::newRow("1.2.0.0") << version(1, 2, 0, 0) << true;
    QTest::newRow("1.0x80.0.0") << version(1, 0x80, 0, 0) << false;
    QTest::newRow("1.1.9.0x80") << version(1, 1, 9, 0x80) << false;
    QTest::newRow("2.0.0.0") << version(2, 0, 0, 0) << true;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("0x7F7F7F7F") << 0x7F7F7F7F << true;
    QTest::newRow("top bit") << version(0x81, 0, 0, 0) << false;
}

void TestModel::firmwareSupport()
{
    QFETCH(qint32, version);
    QFETCH(bool, supported);
    QCOMPARE(ModelParameters::isSupportedFirmwareVersion(version), supported);
}

void TestModel::firmwareText_data()
{
    QTest::addColumn<qint32>("version");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.1.9.3") << version(1, 1, 9, 3) << QStringLiteral("1.19.3");
    QTest::newRow("2.5.0.0") << version(2, 5, 0, 0) << QStringLiteral("2.50.0");
    QTest::newRow("1.10.2.3") << version(1, 10, 2, 3) << QStringLiteral("1.102.3");
    QTest::newRow("unsupported") << version(1, 1, 9, 2) << QString();
}

void TestModel::firmwareText()
{
    QFETCH(qint32, version);
    QFETCH(QString, text);
    auto model = makeModel();
    // The view is added before the value is set, so the single firmware callback lands in its log,
    // even when the text is empty.
    RecordingView view(model.get());
    model->addAssistant(&view);
    model->setIntCurrent(kFirmwareVersion, version);
    QCOMPARE(model->firmwareVersionString(), text);
    bool ok = false;
    QCOMPARE(model->getNumString(kFirmwareVersion, &ok), text);
    // ok tracks whether any text came out, so it is false just for the unsupported row.
    QCOMPARE(ok, !text.isEmpty());
    QCOMPARE(view.calls, QStringList{QStringLiteral("firmware ") + text});
    // Removed before the view, declared after the model, is destroyed first.
    model->removeAssistant(&view);
}

void TestModel::protocolCheck_data()
{
    QTest::addColumn<qint32>("version");
    QTest::addColumn<int>("result");
    // Only the top two bytes count: 1.1 with 0xFF in the lower bytes still gives 0. Versions 1.1
    // through 1.3 give 0, those above give 1, and those below, including 0.255, give 2.
    QTest::newRow("1.1") << version(1, 1, 0, 0) << 0;
    QTest::newRow("1.3 with lower bytes") << version(1, 3, 0xFF, 0xFF) << 0;
    QTest::newRow("1.1 with lower bytes") << version(1, 1, 0xFF, 0xFF) << 0;
    QTest::newRow("1.0") << version(1, 0, 0, 0) << 2;
    QTest::newRow("1.4") << version(1, 4, 0, 0) << 1;
    QTest::newRow("2.0") << version(2, 0, 0, 0) << 1;
    QTest::newRow("0.255") << version(0, 255, 0, 0) << 2;
}

void TestModel::protocolCheck()
{
    QFETCH(qint32, version);
    QFETCH(int, result);
    QCOMPARE(ModelParameters::checkProtocolVersion(version), result);
}

void TestModel::resultMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Both failure codes share the time-out text; codes with no entry, including 0xFFFF, get the
    // unknown text; success-like codes give an empty string.
    const QString timeOut = QStringLiteral("Time out error.");
    const QString unknown = QStringLiteral("Unknown error.");
    QTest::newRow("success") << int(kResultSuccess) << QString();
    QTest::newRow("status normal") << int(kStatusNormal) << QString();
    QTest::newRow("file without message") << int(kFileNoMessage) << QString();
    QTest::newRow("transfer failed") << int(kResultFailed) << timeOut;
    QTest::newRow("no answer") << int(kStatusNoAnswer) << timeOut;
    QTest::newRow("song unusable") << int(kResultSongUnusable) << QStringLiteral("Song import error.");
    QTest::newRow("busy") << int(kStatusBusy) << QStringLiteral("Busy");
    QTest::newRow("unsupported") << int(kStatusUnsupported) << QStringLiteral("Firmware version error.");
    QTest::newRow("port failed") << int(kStatusPortFailed) << QStringLiteral("Port open error.");
    QTest::newRow("newer file version")
        << int(kFileNewerVersion) << QStringLiteral("This file was previously saved by a newer version.");
    QTest::newRow("song missing") << int(kResultSongMissing) << unknown;
    QTest::newRow("file load failed") << int(kFileLoadFailed) << unknown;
    QTest::newRow("unknown file version") << int(kFileUnknownVersion) << unknown;
    QTest::newRow("no such code") << 0xFFFF << unknown;
}

void TestModel::resultMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QCOMPARE(ModelParameters::resultMessage(code), message);
}

void TestModel::freshStartDefaults()
{
    auto model = makeModel();
    // Automatic send and receive is on by default, matching its table default of 1.
    QCOMPARE(model->getIntCurrent(kAutomaticSendReceive), 1);
    QVERIFY(model->isAutomaticSendReceive());
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 0);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 0);
    QCOMPARE(model->getStrCurrent(kDeviceName), QStringLiteral("No Assign"));
    // Destroying the model runs its destructor before the store is read, so anything it would
    // write on shutdown has already been written.
    model.reset();
    // Nothing differed from the defaults, so nothing was written back.
    QSettings settings = storedSettings();
    QVERIFY(!settings.contains(QStringLiteral("AutomaticSendReceiveState")));
    QVERIFY(!settings.contains(QStringLiteral("DeviceName")));
}

void TestModel::storedSettingsRestoredWithoutEditMark()
{
    {
        // The inner scope destroys this QSettings object, flushing the value to disk before the
        // model reads it.
        QSettings settings = storedSettings();
        settings.setValue(QStringLiteral("AutomaticSendReceiveState"), 0);
    }
    auto model = makeModel();
    QCOMPARE(model->getIntCurrent(kAutomaticSendReceive), 0);
    // Loading a stored value that differs from the default does not set either edit flag.
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 0);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 0);
    QCOMPARE(model->settingValue(QStringLiteral("AutomaticSendReceiveState")).toInt(), 0);
}

void TestModel::autoSyncSwitchWritesSettingAndMarks()
{
    auto model = makeModel();
    RecordingView view(model.get());
    model->addAssistant(&view);
    // setIntCurrent returns true when the value changes. Changing this setting sets the app edit
    // mark to 1, which also flips the general flag from 0 to 1. The edit notification reaches the
    // view before the auto one.
    QVERIFY(model->setIntCurrent(kAutomaticSendReceive, 0));
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 1);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 1);
    QCOMPARE(view.calls, (QStringList{QStringLiteral("edit 1"), QStringLiteral("auto 0")}));
    // The new value is in the store right away, not only when the model is destroyed.
    QCOMPARE(storedSettings().value(QStringLiteral("AutomaticSendReceiveState")).toInt(), 0);

    // Already marked: switching back writes the setting but does not invert the flag again.
    view.calls.clear();
    QVERIFY(model->setIntCurrent(kAutomaticSendReceive, 1));
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 1);
    QCOMPARE(view.calls, QStringList{QStringLiteral("auto 1")});
    QCOMPARE(storedSettings().value(QStringLiteral("AutomaticSendReceiveState")).toInt(), 1);
    model->removeAssistant(&view);
}

void TestModel::deviceNameWrites()
{
    auto model = makeModel();
    // Setting the current value returns false, writes nothing to the store and leaves the edit
    // mark at 0.
    QVERIFY(!model->setStrCurrent(kDeviceName, QStringLiteral("No Assign")));
    QVERIFY(!storedSettings().contains(QStringLiteral("DeviceName")));
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 0);

    // A new name returns true, is stored under DeviceName and sets the edit mark.
    QVERIFY(model->setStrCurrent(kDeviceName, QStringLiteral("VESPERA 2")));
    QCOMPARE(storedSettings().value(QStringLiteral("DeviceName")).toString(), QStringLiteral("VESPERA 2"));
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 1);
}

void TestModel::editFlagInvertsOnEveryNotification()
{
    auto model = makeModel();
    // Setting the mark from 0 to 1 flips the general flag from 0 to 1.
    QVERIFY(model->setIntCurrent(kGeneralEditFlagForApp, 1));
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 1);
    // Each notification of the mark flips the flag again, whatever the mark's value: 1 becomes 0
    // here, then back to 1 below.
    model->notifyParamChanged(kGeneralEditFlagForApp, false);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 0);
    model->notifyParamChanged(kGeneralEditFlagForApp, false);
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 1);
    // Clearing the mark leaves the bit alone.
    QVERIFY(model->setIntCurrent(kGeneralEditFlagForApp, 0));
    QCOMPARE(model->getIntCurrent(kGeneralEditFlag), 1);
}

void TestModel::suppressedWhileStarting()
{
    // A stored device name that no device answers to selects "No Assign" without marking.
    {
        QSettings settings = storedSettings();
        settings.setValue(QStringLiteral("DeviceName"), QStringLiteral("Elsewhere"));
    }
    auto model = makeModel();
    // No device answers to the stored name, so the first entry is chosen.
    QCOMPARE(model->currentDeviceIndex(), 0); // "No Assign"
    QCOMPARE(model->getIntCurrent(kGeneralEditFlagForApp), 0);
    // The stored name is kept as it was; choosing the first entry at start-up does not overwrite
    // it.
    QCOMPARE(storedSettings().value(QStringLiteral("DeviceName")).toString(), QStringLiteral("Elsewhere"));
}

void TestModel::workerThreadReachesNoView()
{
    auto model = makeModel();
    RecordingView view(model.get());
    model->addAssistant(&view);
    // The value is set from a thread other than the one the model lives on, and is joined before
    // checking.
    std::thread worker([&] { model->setIntCurrent(kConnectionState, 2); });
    worker.join();
    // The value changed, but no view heard of it.
    QCOMPARE(model->getIntCurrent(kConnectionState), 2);
    QVERIFY(view.calls.isEmpty());
    // A notification sent from the test's own thread delivers the current value to the view.
    model->notifyParamChanged(kConnectionState, false);
    QCOMPARE(view.calls, QStringList{QStringLiteral("connection 2")});
    // An unchanged value is not announced by the setter.
    QVERIFY(!model->setIntCurrent(kConnectionState, 2));
    QCOMPARE(view.calls.size(), 1);
    model->removeAssistant(&view);
}

void TestModel::assistantsAddedTwiceAndRemovedDuringDispatch()
{
    auto model = makeModel();
    RecordingView first(model.get()), second(model.get()), third(model.get());
    model->addAssistant(&first);
    model->addAssistant(&second);
    model->addAssistant(&third);
    // Re-adding first leaves one entry for it, so the order becomes second, third, first.
    model->addAssistant(&first); // moves to the end, still once
    // first's hook would remove third; second's hook removes first.
    first.onConnection = [&] { model->removeAssistant(&third); };
    second.onConnection = [&] { model->removeAssistant(&first); };

    model->setIntCurrent(kConnectionState, 1);
    // Order is second, third, first: second removes first, which is then skipped.
    QCOMPARE(second.calls.size(), 1);
    QCOMPARE(third.calls.size(), 1);
    QCOMPARE(first.calls.size(), 0);

    // first was removed before its turn, so its hook never ran and third is still registered:
    // second and third each get their second call.
    model->setIntCurrent(kConnectionState, 2);
    QCOMPARE(second.calls.size(), 2);
    QCOMPARE(third.calls.size(), 2);
    QCOMPARE(first.calls.size(), 0);
    model->removeAssistant(&second);
    model->removeAssistant(&third);
    // Neither second nor third is registered any more, and first was removed during the earlier
    // dispatch, so second's count stays at 2.
    model->setIntCurrent(kConnectionState, 0);
    QCOMPARE(second.calls.size(), 2);
}

void TestModel::settingDefaults()
{
    auto model = makeModel();
    bool found = false;
    // The default device name here differs from the "No Assign" entry a fresh model reports as its
    // current name.
    QCOMPARE(model->settingDefault(QStringLiteral("DeviceName"), &found).toString(),
             QStringLiteral("VESPERA"));
    QVERIFY(found);
    QCOMPARE(model->settingDefault(QStringLiteral("AutomaticSendReceiveState"), &found).toInt(), 1);
    // An unknown key gives an invalid value and clears found.
    QVERIFY(!model->settingDefault(QStringLiteral("WindowPosition"), &found).isValid());
    QVERIFY(!found);
    // With nothing stored and no default, settingValue is also invalid.
    QVERIFY(!model->settingValue(QStringLiteral("WindowPosition")).isValid());

    // The default working directory is the first documents location, or invalid when the platform
    // lists none.
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    const QVariant working = model->settingValue(QStringLiteral("WorkingDirectory"));
    if (documents.isEmpty())
        QVERIFY(!working.isValid());
    else
        QCOMPARE(working.toString(), documents.first());

    // A key without a default can still be stored and read back, here as a QPoint.
    model->setSettingValue(QStringLiteral("WindowPosition"), QPoint(12, 34));
    QCOMPARE(model->settingValue(QStringLiteral("WindowPosition")).toPoint(), QPoint(12, 34));
}

void TestModel::waitWhileCommunicating()
{
    auto model = makeModel();
    QElapsedTimer timer;
    timer.start();
    // State 0 is idle, so the wait returns true at once, well under 100 ms.
    QVERIFY(model->waitWhileCommunicating(5000));
    QVERIFY(timer.elapsed() < 100);

    // State 2 counts as communicating, so this wait runs its full 250 ms and returns false.
    model->setIntCurrent(kCommunicationState, 2);
    QVERIFY(!model->waitWhileCommunicating(250));
    QVERIFY(timer.elapsed() >= 250);

    // The worker sets the state to idle after about 300 ms, so the wait ends true long before its
    // 10 s limit.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        model->setIntCurrent(kCommunicationState, 0);
    });
    QVERIFY(model->waitWhileCommunicating(10000));
    // Joined only after the wait, since the worker uses the model.
    worker.join();
}

void TestModel::waitKeepsEventsGoing()
{
    // A wait on the GUI thread lets the event loop go on: what was queued runs meanwhile.
    auto model = makeModel();
    // The model is kept busy so the wait runs out its full time.
    model->setIntCurrent(kCommunicationState, 2);
    bool ran = false;
    // A zero timeout queues the lambda; it can only run if the wait processes events.
    QTimer::singleShot(0, [&ran] { ran = true; });
    QVERIFY(!model->waitWhileCommunicating(300));
    QVERIFY(ran);
    // Left idle so the model is not destroyed in the middle of a communication state.
    model->setIntCurrent(kCommunicationState, 0);
}

namespace {

QString settingsFolder()
{
    // Mirrors where QSettings keeps native files on Unix: the generic config location, then the
    // organization folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           ProgramIdentity::kOrganization;
}

QString settingsFile()
{
    // The application's own file inside the organization folder, the path init() clears through
    // QSettings.
    return settingsFolder() + QLatin1Char('/') + ProgramIdentity::kApplication + QStringLiteral(".conf");
}

// Builds a model on a thread of its own, so that a model that would block (in open() on a
// FIFO) fails the test instead of hanging it; the FIFO is then opened to let it go.
bool modelStarts(const QString &fifo, QString *problem)
{
    // Atomic because the helper thread sets it while this thread polls it.
    std::atomic<bool> done{false};
    // The model is built, used and destroyed on the helper thread, so a block anywhere in its life
    // keeps done false.
    std::thread starting([&] {
        ModelMemAPI model;
        model.completeRegistration();
        *problem = model.settingsProblem();
        // One write after start-up exercises the write path as well as the read.
        model.setSettingValue(QStringLiteral("WorkingDirectory"), QStringLiteral("/somewhere"));
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // Polls in 20 ms steps for at most 5 s.
    while (!done && timer.elapsed() < 5000)
        QThread::msleep(20);
    const bool started = done;
    // Opening the FIFO for writing lets a reader blocked in open() carry on. O_NONBLOCK keeps this
    // open from blocking too; it fails when no reader is waiting, which is tolerated.
    if (!started && !fifo.isEmpty()) {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Always joined, even after a timeout, because the thread refers to done and problem on this
    // stack.
    starting.join();
    // Reports whether the model finished within the deadline, not whether it finished after being
    // released.
    return started;
}

} // namespace

void TestModel::settingsThatAreNoFile_data()
{
    QTest::addColumn<QString>("what");
    // When true, the organization-wide file beside the folder is replaced instead of the
    // application's file; QSettings also reads that file as a fallback.
    QTest::addColumn<bool>("organisation"); // the organisation's file beside the folder
    QTest::newRow("FIFO") << QStringLiteral("fifo") << false;
    QTest::newRow("folder") << QStringLiteral("folder") << false;
    QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo") << false;
    QTest::newRow("link to a folder") << QStringLiteral("link to folder") << false;
    QTest::newRow("the organisation's file a FIFO") << QStringLiteral("fifo") << true;
}

void TestModel::settingsThatAreNoFile()
{
    QFETCH(QString, what);
    QFETCH(bool, organisation);
    QVERIFY(QDir().mkpath(settingsFolder()));
    // Any leftover application file is removed so only the object built below is in play.
    QFile::remove(settingsFile());
    const QString path = organisation ? settingsFolder() + QStringLiteral(".conf") : settingsFile();
    const QString target = m_environment.filePath(QStringLiteral("elsewhere"));
    // In the link rows the odd object is created at the scratch target and the settings path
    // becomes a symlink to it.
    const QString real = what.startsWith(QLatin1String("link")) ? target : path;
    QString fifo;
    if (what.endsWith(QLatin1String("fifo"))) {
        QVERIFY(::mkfifo(QFile::encodeName(real).constData(), 0600) == 0);
        fifo = real;
    } else {
        QVERIFY(QDir().mkpath(real));
    }
    if (real != path)
        QVERIFY(QFile::link(real, path));

    QString problem;
    const bool started = modelStarts(fifo, &problem);
    // Neither read nor written: what is there is still what it was.
    const QFileInfo after(real);
    // A folder must still be a folder; a FIFO must still exist as something that is neither a file
    // nor a folder, so it was not replaced by a regular file.
    const bool intact = fifo.isEmpty() ? after.isDir() : after.exists() && !after.isFile() && !after.isDir();
    // Cleanup runs before the checks because a failed QVERIFY returns at once and would leave a
    // FIFO or folder in the config folder for later tests.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QFile::remove(real);
    QDir().rmdir(real);
    QVERIFY2(started, "the model blocked on its settings file");
    // The reported problem names the path that was not a file.
    QVERIFY(problem.contains(path));
    QVERIFY(intact);
}

void TestModel::settingsReplacedWhileRunning_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("link to a folder") << QStringLiteral("link to folder");
}

void TestModel::settingsReplacedWhileRunning()
{
    // The file was fine at the start and is replaced while the program runs: a write neither
    // blocks on it nor replaces it, keeps the value in memory and says so once.
    QFETCH(QString, what);
    QVERIFY(QDir().mkpath(settingsFolder()));
    QFile::remove(settingsFile());
    // The model starts with an ordinary or absent file, so its start-up sees nothing wrong.
    auto model = makeModel();
    QStringList told;
    model->setSettingsProblemHandler([&told](const QString &problem) { told << problem; });
    model->setSettingValue(QStringLiteral("WorkingDirectory"), QStringLiteral("/first"));
    // The first write creates the settings file.
    QVERIFY(QFileInfo(settingsFile()).isFile());

    const QString target = m_environment.filePath(QStringLiteral("elsewhere"));
    const QString real = what.startsWith(QLatin1String("link")) ? target : settingsFile();
    // The file is removed and replaced while the model is running.
    QVERIFY(QFile::remove(settingsFile()));
    if (what.endsWith(QLatin1String("fifo")))
        QVERIFY(::mkfifo(QFile::encodeName(real).constData(), 0600) == 0);
    else
        QVERIFY(QDir().mkpath(real));
    if (real != settingsFile())
        QVERIFY(QFile::link(real, settingsFile()));

    std::atomic<bool> done{false};
    // The writes run on a helper thread so a write that blocks on a FIFO shows up as a timeout.
    std::thread writing([&] {
        model->setSettingValue(QStringLiteral("WorkingDirectory"), QStringLiteral("/second"));
        model->setSettingValue(QStringLiteral("DeviceName"), QStringLiteral("Elsewhere"));
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 5000)
        QThread::msleep(20);
    const bool finished = done;
    // Same release as in modelStarts: open the FIFO for writing without blocking so a blocked
    // writer's open returns.
    if (!finished && what.endsWith(QLatin1String("fifo"))) {
        const int fd = ::open(QFile::encodeName(real).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    writing.join();
    const QFileInfo after(real);
    const bool intact = what.endsWith(QLatin1String("fifo"))
                            ? after.exists() && !after.isFile() && !after.isDir()
                            : after.isDir();
    // Cleanup before the checks for the same reason as in settingsThatAreNoFile.
    if (QFileInfo(settingsFile()).isSymLink())
        QFile::remove(settingsFile());
    QFile::remove(real);
    QDir().rmdir(real);
    QVERIFY2(finished, "a settings write blocked on what the file became");
    QVERIFY(intact);
    // Both values are kept in memory even though neither reached disk.
    QCOMPARE(model->settingValue(QStringLiteral("WorkingDirectory")).toString(), QStringLiteral("/second"));
    QCOMPARE(model->settingValue(QStringLiteral("DeviceName")).toString(), QStringLiteral("Elsewhere"));
    // Two failed writes produce a single report, and it names the settings file.
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().contains(settingsFile()));
}

void TestModel::settingsThroughALinkToAFile()
{
    // Settings kept in a dotfiles folder, linked into place: read and written through the link.
    QVERIFY(QDir().mkpath(settingsFolder()));
    QFile::remove(settingsFile());
    const QString dotfile = m_environment.filePath(ProgramIdentity::kApplication + QStringLiteral(".conf"));
    QFile file(dotfile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A plain INI body with one key, written before the model starts so it is read at start-up.
    file.write("[General]\nDeviceName=Elsewhere\n");
    file.close();
    // The settings path becomes a symlink to the file.
    QVERIFY(QFile::link(dotfile, settingsFile()));
    {
        auto model = makeModel();
        QVERIFY(model->settingsProblem().isEmpty());
        QCOMPARE(model->settingValue(QStringLiteral("DeviceName")).toString(), QStringLiteral("Elsewhere"));
        model->setSettingValue(QStringLiteral("WorkingDirectory"), QStringLiteral("/music"));
    }
    // After the model wrote and was destroyed, the settings path is still a symlink, not a regular
    // file put in its place.
    QVERIFY(QFileInfo(settingsFile()).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The new key reached the link's target.
    QVERIFY(file.readAll().contains("WorkingDirectory=/music"));
    file.close();
    QFile::remove(settingsFile());
    QFile::remove(dotfile);
}

void TestModel::restoringChoicesWritesNothing()
{
    // A first start stores nothing (each choice is the default); a value the user changes is
    // stored, and storing it again leaves the file as it was.
    QFile::remove(settingsFile());
    {
        auto model = makeModel();
        // Processing events gives any queued write a chance to run before checking that no file
        // was made.
        QCoreApplication::processEvents();
        QVERIFY(!QFileInfo::exists(settingsFile()));
        model->setSettingValue(QStringLiteral("WorkingDirectory"), QStringLiteral("/music"));
    }
    // Destroying the model leaves the changed value on disk.
    QVERIFY(QFileInfo::exists(settingsFile()));
    // Both the modification time and the metadata change time are kept; a rename or a replaced
    // file would change the latter even if the content were the same.
    const QDateTime written = QFileInfo(settingsFile()).lastModified();
    const qint64 changed =
        QFileInfo(settingsFile()).fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch();
    QTest::qWait(20); // a rewrite from now on would show in the file's times
    {
        auto model = makeModel();
        // The same value as the one stored, set on a freshly started model.
        model->setSettingValue(QStringLiteral("WorkingDirectory"), QStringLiteral("/music"));
    }
    // Neither time moved, so the file was not rewritten.
    QCOMPARE(QFileInfo(settingsFile()).lastModified(), written);
    QCOMPARE(QFileInfo(settingsFile()).fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch(),
             changed);
    QFile::remove(settingsFile());
}

void TestModel::unreadableSettingsLinesAreKept()
{
    QVERIFY(QDir().mkpath(settingsFolder()));
    // Holds a line before any section and a line Qt cannot parse, neither of which survives a
    // QSettings rewrite.
    const QByteArray original = "a line of notes\n[General]\nDeviceName=VESPERA\n%%%\n";
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();
    {
        auto model = makeModel();
        QVERIFY(model->settingsProblem().isEmpty());
        // The backup copy exists as soon as the model has started, before any write.
        QVERIFY(QFile::exists(settingsFile() + QStringLiteral(".bak")));
        model->setSettingValue(QStringLiteral("WorkingDirectory"), QStringLiteral("/music"));
    }
    // Rewritten without the lines Qt could not read, which wait in the copy.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rewritten = file.readAll();
    file.close();
    QVERIFY(rewritten.contains("WorkingDirectory=/music"));
    // The notes line is gone from the rewritten file.
    QVERIFY(!rewritten.contains("a line of notes"));
    QFile copy(settingsFile() + QStringLiteral(".bak"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The copy is byte for byte the file as it was before the model started.
    QCOMPARE(copy.readAll(), original);
    copy.close();
    QFile::remove(copy.fileName());
    QFile::remove(settingsFile());
}

void TestModel::performanceSummary()
{
    auto model = makeModel();
    // Sets the init name apart from the current one so the test can tell which one the summary
    // reports.
    model->setStrInit(kPerformanceName, QStringLiteral("Init Name"));
    model->setStrCurrent(kPerformanceName, QStringLiteral("Warm Pad"));
    ModelMemAPI::PerformanceSummary summary;
    // With no acquisition date the call returns false, marks no performance and reports the init
    // name, not the current one.
    QVERIFY(!model->currentPerformanceSummary(&summary));
    QVERIFY(!summary.hasPerformance);
    QCOMPARE(summary.name, QStringLiteral("Init Name"));

    // Once a date is present the summary reports a performance with the current name and that
    // date.
    model->setStrCurrent(kPerformanceDataAcquisitionDate, QStringLiteral("2026/12/15 12:00"));
    QVERIFY(model->currentPerformanceSummary(&summary));
    QVERIFY(summary.hasPerformance);
    QCOMPARE(summary.name, QStringLiteral("Warm Pad"));
    QCOMPARE(summary.date, QStringLiteral("2026/12/15 12:00"));
}

void TestModel::forwardingWithoutManager()
{
    // Without a USB layer the manager lists no instrument and refuses every transfer.
    auto model = makeModel();
    RecordingView view(model.get());
    model->addAssistant(&view);
    // A manager object exists even though it can reach no instrument.
    QVERIFY(model->manager());
    QCOMPARE(model->deviceNames(), QStringList{QStringLiteral("No Assign")});
    // A name that is not listed maps to index 0, the same as "No Assign".
    QCOMPARE(model->deviceIndexOf(QStringLiteral("VESPERA")), 0);
    QCOMPARE(model->deviceIndexOf(QStringLiteral("No Assign")), 0);
    // Both requests return false, as no instrument is connected.
    QVERIFY(!model->requestSongList());
    QVERIFY(!model->requestSongData(3));
    // Index 1 is beyond the single listed entry. Views still hear "selected", and the status
    // becomes kStatusPortFailed.
    model->selectDevice(1);
    QVERIFY(view.calls.contains(QStringLiteral("selected")));
    QCOMPARE(model->getIntCurrent(kStatusMessageResult), int(kStatusPortFailed));
    model->removeAssistant(&view);
}

// A backup whose song list fails names no song, so its manifest says why; a resume that gets
// the list drops the cause.
void TestModel::backupWithoutSongListSaysWhy()
{
    auto driver = std::make_unique<VirtualInstrumentDriver>(VirtualInstrumentContent::builtIn());
    // Taken before the driver is moved into the rig, because the unique_ptr is empty after the
    // move.
    VirtualInstrument &instrument = driver->instrument();
    BackupRig rig(std::move(driver), m_environment);
    QVERIFY(rig.ready());
    ModelMemAPI &model = rig.model;
    InstrumentBackup &backup = *rig.backup;
    QSignalSpy &finished = *rig.finished;
    // Makes sure only the first "song list" step corrupts a dump.
    bool struck = false;
    connect(&backup, &InstrumentBackup::progress, this, [&](const QString &step) {
        // The list's answer is the next bulk dump once its step begins.
        if (step == QLatin1String("song list") && !struck) {
            struck = true;
            // Corrupts one bulk dump from this point on, which is the song list's answer.
            instrument.corruptBulkDumpFromNow(1);
        }
    });
    QVERIFY2(backup.start(rig.parent.path()), qPrintable(backup.errorString()));
    QVERIFY(finished.wait(20000));
    // The first argument of the first finished emission.
    QCOMPARE(finished.at(0).at(0).value<InstrumentBackup::Outcome>(), InstrumentBackup::Incomplete);
    // An incomplete backup keeps the partial suffix on its folder.
    QVERIFY(backup.path().endsWith(QLatin1String(BackupFolder::kPartialSuffix)));
    QJsonObject manifest;
    QString error;
    QVERIFY2(BackupFolder::readManifest(backup.path(), &manifest, &error), qPrintable(error));
    QVERIFY(!manifest.contains(QStringLiteral("songCount")));
    // On failure, the backup's list of missing items is printed.
    QVERIFY2(!manifest.value(QStringLiteral("songListMissing")).toString().isEmpty(),
             qPrintable(backup.missing().join(QLatin1Char('\n'))));

    // The resume waits until the link is online and idle again.
    QTRY_VERIFY_WITH_TIMEOUT(
        model.connectionState() == kOnline && model.communicationState() == kCommunicationIdle, 10000);
    const QString partial = backup.path();
    // The resume continues in the same partial folder.
    QVERIFY2(backup.resume(partial), qPrintable(backup.errorString()));
    QVERIFY(finished.wait(20000));
    // The second emission is the resumed run's outcome.
    QCOMPARE(finished.at(1).at(0).value<InstrumentBackup::Outcome>(), InstrumentBackup::Complete);
    QVERIFY2(BackupFolder::readManifest(backup.path(), &manifest, &error), qPrintable(error));
    QVERIFY(manifest.contains(QStringLiteral("songCount")));
    QVERIFY(!manifest.contains(QStringLiteral("songListMissing")));
}

// A song is written while the next one is on its way; a stop keeps every song that arrived,
// the one written last included, with its files in the manifest.
void TestModel::stoppedBackupKeepsWhatArrived()
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    // Four songs, so the backup's steps run "song 1 of 4" through "song 4 of 4".
    content.songs = manyDemoSongs(4);
    BackupRig rig(std::make_unique<VirtualInstrumentDriver>(content), m_environment);
    QVERIFY(rig.ready());
    InstrumentBackup &backup = *rig.backup;
    QSignalSpy &finished = *rig.finished;
    // Song 1 has arrived when song 2's step begins; song 2 is in flight when the stop comes.
    connect(&backup, &InstrumentBackup::progress, this, [&](const QString &step) {
        // Cancels as soon as song 2's step begins.
        if (step == QLatin1String("song 2 of 4"))
            backup.cancel();
    });
    QVERIFY2(backup.start(rig.parent.path()), qPrintable(backup.errorString()));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).value<InstrumentBackup::Outcome>(), InstrumentBackup::Stopped);
    QVERIFY(backup.path().endsWith(QLatin1String(BackupFolder::kPartialSuffix)));
    QJsonObject manifest;
    QString error;
    QVERIFY2(BackupFolder::readManifest(backup.path(), &manifest, &error), qPrintable(error));
    const QJsonArray songs = manifest.value(QStringLiteral("songs")).toArray();
    // Song 1, which had arrived, and song 2, written last, are both in the manifest.
    QCOMPARE(songs.size(), 2);
    const QJsonObject hashes = manifest.value(QStringLiteral("files")).toObject();
    for (const QJsonValue &song : songs) {
        const QStringList files = song.toObject().value(QStringLiteral("files")).toVariant().toStringList();
        // Each kept song lists two files.
        QCOMPARE(files.size(), 2);
        for (const QString &file : files) {
            QFile written(backup.path() + QLatin1Char('/') + file);
            QVERIFY2(written.open(QIODevice::ReadOnly), qPrintable(file));
            const QByteArray bytes = written.readAll();
            // Each listed file exists and is not empty.
            QVERIFY(!bytes.isEmpty());
            // The manifest's sha256 for each file must equal the hex digest of the bytes on disk.
            QCOMPARE(
                hashes.value(file).toObject().value(QStringLiteral("sha256")).toString(),
                QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        }
    }
}

// A disk that fills up under a backup: the file that could not be written is named with the
// system's words for why.
void TestModel::backupFileFailureSaysWhy()
{
    // This test uses a backup folder alone, with no model or instrument.
    QTemporaryDir parent(m_environment.filePath(QStringLiteral("backup-XXXXXX")));
    QVERIFY(parent.isValid());
    BackupFolder folder;
    QVERIFY2(folder.create(parent.path(), QStringLiteral("VESPERA"), QDateTime::currentDateTime()),
             qPrintable(folder.errorString()));
    {
        // The limit lasts for this scope only, so later tests can write normally. The 4096-byte
        // file is four times the 1024-byte limit.
        const FileSizeLimit limit(1024);
        QVERIFY(!folder.addFile(QStringLiteral("songs/01 Night Drive.syx"), QByteArray(4096, '\x42')));
    }
    // The message ends with the system text for EFBIG, the error a write past the size limit
    // reports.
    QVERIFY2(folder.errorString().endsWith(
                 QStringLiteral(": %1.").arg(QString::fromLocal8Bit(std::strerror(EFBIG)))),
             qPrintable(folder.errorString()));
    // No partial file remains under the name that failed.
    QVERIFY(!QFileInfo::exists(folder.path() + QStringLiteral("/songs/01 Night Drive.syx")));
}

// Creates a QCoreApplication and runs every private slot of TestModel; the slots defined below are
// members like the rest.
QTEST_GUILESS_MAIN(TestModel)
void TestModel::printableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    // Ordinary letters, accents and the keyboard emoji pass through unchanged.
    QTest::newRow("plain, accents and a keyboard") << QString::fromUtf8("Pad \xc3\xa9 \xf0\x9f\x8e\xb9")
                                                   << QString::fromUtf8("Pad \xc3\xa9 \xf0\x9f\x8e\xb9");
    // Tab, newline and carriage return become their backslash escapes, and the backslash itself is
    // doubled, so the output cannot be mistaken for an escape.
    QTest::newRow("escapes and the backslash")
        << QStringLiteral("a\tb\nc\rd\\e") << QStringLiteral("a\\tb\\nc\\rd\\\\e");
    // Other control characters become \x followed by two hex digits.
    QTest::newRow("controls") << QStringLiteral("\x07\x1b[1m\x7f") << QStringLiteral("\\x07\\x1b[1m\\x7f");
    QTest::newRow("right-to-left override")
        << QString::fromUtf8("\xe2\x80\xaegpj.exe") << QStringLiteral("\\u202egpj.exe");
    QTest::newRow("separators") << QString::fromUtf8("a\xe2\x80\xa8"
                                                     "b\xe2\x80\xa9")
                                << QStringLiteral("a\\u2028b\\u2029");
    // A format character beyond the first plane takes the \U form with eight hex digits.
    QTest::newRow("format character beyond the first plane")
        << QString::fromUtf8("a\xf3\xa0\x81\x81") << QStringLiteral("a\\U000e0041");
}

void TestModel::printableText()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    // The whole string is compared with the expected output.
    QCOMPARE(DisplayText::printable(text), printed);
}

#include "tst_model.moc"
