/*
 * Exercises the desktop layer with Qt Test: the hand-over message format and its parser, the
 * single-instance lock and where its socket goes, the local-socket server and client that pass a
 * later start's file to the running instance, the handler that decides when a handed-over file may
 * open, language choice, window placement and scaling, mount-table parsing, and the watchers for
 * quit signals and mount changes. FakeTarget stands in for the window and logs every call as text,
 * so handler tests compare exact call orders. The frame and payload helpers build raw messages
 * byte by byte: a 4-byte little-endian payload length, then a 4-byte path length and the rest.
 * Socket tests run the blocking client on a std::async thread while the test thread's event loop
 * serves the server, and poll the future with QTRY macros.
 */
#include "desktop/InstanceLock.h"
#include "desktop/MountTableWatcher.h"
#include "desktop/MountedDrives.h"
#include "desktop/ProgramIdentity.h"
#include "desktop/QuitSignals.h"
#include "desktop/Translations.h"
#include "desktop/WindowPlacement.h"
#include "desktop/handover/HandOverClient.h"
#include "desktop/handover/HandOverHandler.h"
#include "desktop/handover/HandOverMessage.h"
#include "desktop/handover/HandOverServer.h"
#include "desktop/handover/HandOverTarget.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QtEndian>

#include <csignal>
#include <future>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Records what the hand-over did to the window, in order.
class FakeTarget : public HandOverTarget
{
public:
    // Either modal or busy makes acceptsFiles answer false; tests flip them between handle calls
    // to hold files back and then release them.
    bool modal = false;
    bool busy = false;
    bool minimized = false;
    bool closed = false;
    bool message = false;
    // Opening these leaves a message up (a load that failed).
    QStringList failing;
    // Opening these starts a transfer.
    QStringList transferring;
    // Each call the handler makes is appended as text such as "time 99" or "open /a.QLB", so a
    // test can compare the whole order, not just the outcome.
    QStringList calls;
    // Mutable because acceptsFiles is const; a test waits for this to grow to know the handler has
    // looked again without opening anything.
    mutable int looks = 0;

    bool acceptsFiles() const override
    {
        ++looks;
        return !modal && !busy;
    }
    bool showsMessage() const override { return message; }
    bool isClosed() const override { return closed; }
    bool isMinimized() const override { return minimized; }
    void restore() override
    {
        minimized = false;
        calls << QStringLiteral("restore");
    }
    void setUserTime(quint32 time) override { calls << QStringLiteral("time %1").arg(time); }
    void activate() override { calls << QStringLiteral("activate"); }
    bool openFile(const QString &path) override
    {
        calls << QStringLiteral("open ") + path;
        // A failing path leaves a message up and a transferring path leaves the target busy, so
        // later looks see the state that this open left behind; the return reports success only
        // when no message stayed.
        message = failing.contains(path);
        busy = transferring.contains(path);
        return !message;
    }
    // Keeps only the open entries, in call order, dropping restore, time and activate.
    QStringList opened() const { return calls.filter(QRegularExpression(QStringLiteral("^open "))); }
};

// An empty startupId is the default; the "no path" handler row shows that no time call is made for
// it.
HandOverMessage handOverOf(const QString &path, const QByteArray &startupId = QByteArray())
{
    HandOverMessage message;
    message.path = path;
    message.startupId = startupId;
    return message;
}

// Prefixes the 4-byte little-endian size: frame("ab") gives 02 00 00 00 followed by "ab".
QByteArray frame(const QByteArray &payload)
{
    char length[4];
    qToLittleEndian(quint32(payload.size()), length);
    return QByteArray(length, 4) + payload;
}

// The path length is written as given and never checked against rest, so tests can state a length
// that lies about the bytes that follow.
QByteArray payload(quint32 pathLength, const QByteArray &rest)
{
    char length[4];
    qToLittleEndian(pathLength, length);
    return QByteArray(length, 4) + rest;
}

// Sends raw bytes as a second start would and returns what the running instance answered.
QByteArray sendRaw(const QString &socketPath, const QByteArray &bytes)
{
    // Answers "no connection" if the connect does not succeed within 3 seconds, which no real
    // answer equals.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(3000))
        return "no connection";
    socket.write(bytes);
    socket.waitForBytesWritten(3000);
    QByteArray answer;
    // Stops at the first non-empty read, or when 3 seconds pass with nothing to read, leaving the
    // answer empty.
    while (answer.isEmpty() && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    return answer;
}

// A lock folder below a runtime folder 117 characters long, as some sessions have: the socket
// beside the lock would not fit a socket's address (108 bytes with its NUL).
QString deepRuntimeFolder(const QString &root)
{
    // Pads with 'r' to 117 characters in total, but never fewer than 8: for root "/tmp/x" the
    // start "/tmp/x/run-" is 11 characters, so 106 'r' follow.
    const QString start = root + QStringLiteral("/run-");
    return start + QString(qMax(117 - start.size(), 8), QLatin1Char('r'));
}

int modeOf(const QString &path)
{
    struct stat info;
    // lstat reports a link's own mode, not its target's; the mask keeps the permission, setuid,
    // setgid and sticky bits, and -1 means the path could not be examined.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Each private slot is one test, and a slot named X_data feeds rows to X through QFETCH.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void messageRoundTrip_data();
    void messageRoundTrip();
    void malformedMessages_data();
    void malformedMessages();
    void userTime_data();
    void userTime();

    void secondLockIsAlreadyRunning();
    void lockOfADeadProcessIsTaken();
    void unsafeFolderIsUnavailable();
    void socketOfADeepFolderFits();
    void unsafeSocketFolderIsRefused_data();
    void unsafeSocketFolderIsRefused();

    void handOverArrivesAndIsAnswered();
    void handOverDuringStartUpWaitsForStart();
    void clientWaitsForAStartingInstance();
    void clientGivesUpWithoutInstance();
    void badMessagesAreAnsweredAndIgnored_data();
    void badMessagesAreAnsweredAndIgnored();

    void handlerSteps_data();
    void handlerSteps();
    void waitingFilesOpenInTurn();
    void nextFileWaitsForTheMessageBefore();
    void waitingFilesGoWithTheWindow();

    void userLanguage_data();
    void userLanguage();

    void placement_data();
    void placement();
    void fittingScale_data();
    void fittingScale();

    void drives_data();
    void drives();
    void quitSignalsReachTheEventLoop();
    void mountTableChangesAreReported();

private:
    // One temporary folder serves every test and lives as long as the test object, so each test
    // picks file and folder names of its own inside it.
    QTemporaryDir m_dir;
};

void TestDesktop::initTestCase()
{
    // Test mode points the standard locations at test folders, so the user's real settings and
    // data stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestDesktop::messageRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("startupId");
    QTest::newRow("no path") << QString() << QByteArray();
    QTest::newRow("path and id") << QStringLiteral("/home/u/My Voices/Pad #1 50%.QLB")
                                 << QByteArray("quorvane-1234-host_TIME5678");
    QTest::newRow("non-ASCII") << QStringLiteral("/home/u/ボイス/Größe.qlb") << QByteArray();
}

// Encoding and then parsing must return both fields unchanged, including an empty path and
// non-ASCII text.
void TestDesktop::messageRoundTrip()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, startupId);
    HandOverMessage out;
    out.path = path;
    out.startupId = startupId;
    const QByteArray bytes = out.encode();
    HandOverMessage in;
    QCOMPARE(HandOverMessage::parse(bytes, &in), HandOverMessage::Parse::Complete);
    QCOMPARE(in.path, path);
    QCOMPARE(in.startupId, startupId);
    // Every prefix is only the start of the message.
    for (int cut = 0; cut < bytes.size(); ++cut)
        QCOMPARE(HandOverMessage::parse(bytes.left(cut), &in), HandOverMessage::Parse::Incomplete);
}

void TestDesktop::malformedMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("path");
    // The enum is carried as int through the data columns and cast back for the comparison.
    const int malformed = int(HandOverMessage::Parse::Malformed);
    const int complete = int(HandOverMessage::Parse::Complete);

    // The payload "ab" is too short to hold even the 4-byte path length.
    QTest::newRow("payload shorter than its path length") << frame("ab") << malformed << QString();
    QTest::newRow("path longer than the payload") << frame(payload(10, "abc")) << malformed << QString();
    // A path length of 0xFFFFFFFF must be rejected, not used to size a read.
    QTest::newRow("path length near 4 GiB") << frame(payload(0xFFFFFFFFu, "abc")) << malformed << QString();
    // Read little-endian this is 0x00010001, 65537, one byte past 64 KiB; it is rejected from the
    // length alone, with no payload sent.
    QTest::newRow("payload over 64 KiB") << QByteArray::fromHex("01000100") << malformed << QString();
    QTest::newRow("payload length near 4 GiB") << QByteArray::fromHex("ffffffff") << malformed << QString();
    // A complete frame followed by one extra byte is malformed, not a complete message with
    // leftovers.
    QTest::newRow("bytes after the message") << frame(payload(1, "a")) + "x" << malformed << QString();
    // The path length covers all five bytes, yet the parsed path stops at the NUL, leaving "/a".
    QTest::newRow("path ends at a NUL")
        << frame(payload(5, QByteArray("/a\0bc", 5))) << complete << QStringLiteral("/a");
    // kMaxPayload - 4 path bytes plus the 4-byte path length fill the payload to exactly
    // kMaxPayload, the largest size that parses.
    QByteArray largest(HandOverMessage::kMaxPayload - 4, 'p');
    QTest::newRow("largest message") << frame(payload(quint32(largest.size()), largest)) << complete
                                     << QString::fromLatin1(largest);
}

void TestDesktop::malformedMessages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    QFETCH(QString, path);
    HandOverMessage message;
    QCOMPARE(int(HandOverMessage::parse(bytes, &message)), expected);
    if (expected == int(HandOverMessage::Parse::Complete))
        QCOMPARE(message.path, path);

    // A path of kMaxPayload ASCII characters plus its length field cannot fit, so encode returns
    // an empty array rather than a message.
    HandOverMessage tooLong;
    tooLong.path = QString(HandOverMessage::kMaxPayload, QLatin1Char('x'));
    QVERIFY(tooLong.encode().isEmpty());
}

void TestDesktop::userTime_data()
{
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<uint>("time");
    QTest::newRow("none") << QByteArray() << 0u;
    // The digits after "_TIME" are the user time.
    QTest::newRow("usual") << QByteArray("xdg-open-1234-host-quorvane-0_TIME87654321") << 87654321u;
    QTest::newRow("no time") << QByteArray("kde-launch-1234") << 0u;
    // Trailing non-digits reject the whole time, giving 0 instead of a partial 12.
    QTest::newRow("garbage after the time") << QByteArray("x_TIME12ab") << 0u;
}

void TestDesktop::userTime()
{
    QFETCH(QByteArray, startupId);
    QFETCH(uint, time);
    QCOMPARE(HandOverMessage::userTime(startupId), quint32(time));
}

// Two locks on one folder: the second reports AlreadyRunning while the first holds, and the first
// asking again still reports Running.
void TestDesktop::secondLockIsAlreadyRunning()
{
    const PrivateFolder folder(m_dir.path(), {QStringLiteral("second")});
    InstanceLock first(folder);
    InstanceLock second(folder);
    QCOMPARE(first.acquire(), InstanceLock::State::Running);
    QCOMPARE(second.acquire(), InstanceLock::State::AlreadyRunning);
    QCOMPARE(first.acquire(), InstanceLock::State::Running);
    QFileInfo info(folder.path());
    // The prepared folder must be unreadable by group and others and not traversable by others.
    QCOMPARE(int(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)), 0);
}

void TestDesktop::lockOfADeadProcessIsTaken()
{
    const PrivateFolder folder(m_dir.path(), {QStringLiteral("dead")});
    // The folder has to exist before a lock file can be written into it by hand.
    QVERIFY(folder.prepare());
    // A lock file left by a crashed instance: its process is gone.
    pid_t child = ::fork();
    // The child exits at once and waitpid reaps it, so its PID names a process known to be gone.
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    QFile stale(folder.path() + QStringLiteral("/instance.lock"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // The lock file holds the PID, the program name and the host name on separate lines; with the
    // PID dead, acquire must take the lock over.
    stale.write(QByteArray::number(child) + "\nquorvane\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    InstanceLock lock(folder);
    QCOMPARE(lock.acquire(), InstanceLock::State::Running);
}

void TestDesktop::unsafeFolderIsUnavailable()
{
    // A level that is a link, which someone else could point anywhere.
    const QString elsewhere = m_dir.path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, m_dir.path() + QStringLiteral("/linked")));
    // The first level below the root is a link, so the lock must refuse the folder rather than
    // follow the link.
    InstanceLock lock(PrivateFolder(m_dir.path(), {QStringLiteral("linked"), ProgramIdentity::kApplication}));
    QCOMPARE(lock.acquire(), InstanceLock::State::Unavailable);
    // Nothing may have been created at the link's target.
    QVERIFY(!QFileInfo::exists(elsewhere + QLatin1Char('/') + ProgramIdentity::kApplication));
}

void TestDesktop::socketOfADeepFolderFits()
{
    // The template keeps the socket root short, unlike the deep runtime folder.
    QTemporaryDir shortRoot(QStringLiteral("/tmp/qv-XXXXXX"));
    QVERIFY(shortRoot.isValid());
    const QString runtime = deepRuntimeFolder(m_dir.path());
    QVERIFY(QDir().mkpath(runtime));
    const PrivateFolder folder(runtime, ProgramIdentity::folderLevels());
    InstanceLock running(folder, shortRoot.path());
    QCOMPARE(running.acquire(), InstanceLock::State::Running);
    const QString socketPath = running.socketPath();
    // Below 108 encoded bytes, so the path and its NUL fit a Unix socket address.
    QVERIFY2(QFile::encodeName(socketPath).size() < 108, qPrintable(socketPath));
    // The socket folder is named after the effective user ID, so users sharing the short root get
    // folders of their own.
    const QString shortFolder = shortRoot.path() + QStringLiteral("/quorvane-%1").arg(::geteuid());
    QCOMPARE(QFileInfo(socketPath).path(), shortFolder);

    // A later start finds the same path; the folder is not there yet, as while the running
    // instance starts, and it waits for it.
    InstanceLock later(folder, shortRoot.path());
    QCOMPARE(later.acquire(), InstanceLock::State::AlreadyRunning);
    QCOMPARE(later.socketPath(), socketPath);
    // The folder does not exist yet here, and socketCanExist still answers true, so the later
    // start keeps waiting.
    QVERIFY(later.socketCanExist());
    // Another lock folder listens on a socket of its own; a shallow one beside its lock.
    const PrivateFolder other(runtime, {QStringLiteral("Other")});
    // A different lock folder must not share the socket, or one instance would take another's
    // hand-overs.
    QVERIFY(InstanceLock(other, shortRoot.path()).socketPath() != socketPath);
    const PrivateFolder shallow(shortRoot.path(), {QStringLiteral("shallow")});
    // Where the lock folder is short enough, the socket sits beside the lock and the short root is
    // not used.
    QCOMPARE(InstanceLock(shallow, shortRoot.path()).socketPath(),
             shallow.path() + QStringLiteral("/instance.socket"));

    // Creates the socket folder with mode 0700; calling it again must succeed on the folder
    // already there.
    QVERIFY(running.prepareSocketFolder());
    QCOMPARE(modeOf(shortFolder), 0700);
    QVERIFY(running.prepareSocketFolder());
    QVERIFY(later.socketCanExist());
    HandOverServer server;
    QVERIFY(server.listen(socketPath));
    server.start();
    QList<HandOverMessage> received;
    connect(&server, &HandOverServer::handOverReceived, this,
            [&received](const HandOverMessage &message) { received << message; });
    HandOverMessage message;
    message.path = QStringLiteral("/deep.QLB");
    // send blocks, so it runs on another thread while QTRY keeps this thread's event loop serving
    // the server.
    auto answered =
        std::async(std::launch::async, [&] { return HandOverClient::send(later.socketPath(), message); });
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().path, message.path);
    QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    // true means the client received the server's answer.
    QVERIFY(answered.get());
}

void TestDesktop::unsafeSocketFolderIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("usable");
    QTest::newRow("missing") << QStringLiteral("missing") << true;
    QTest::newRow("private") << QStringLiteral("private") << true;
    QTest::newRow("open to others") << QStringLiteral("open to others") << false;
    QTest::newRow("open to the group") << QStringLiteral("open to the group") << false;
    QTest::newRow("a link to a private folder") << QStringLiteral("link") << false;
    QTest::newRow("a file") << QStringLiteral("file") << false;
}

void TestDesktop::unsafeSocketFolderIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, usable);
    QTemporaryDir shortRoot(QStringLiteral("/tmp/qv-XXXXXX"));
    QVERIFY(shortRoot.isValid());
    const QString shortFolder = shortRoot.path() + QStringLiteral("/quorvane-%1").arg(::geteuid());
    const QString elsewhere = shortRoot.path() + QStringLiteral("/elsewhere");
    QVERIFY(::mkdir(QFile::encodeName(elsewhere).constData(), 0700) == 0);
    const QByteArray native = QFile::encodeName(shortFolder);
    // Both the private and the open kinds make a real folder first; chmod then sets the exact
    // mode, since mkdir's mode is narrowed by the umask and could never produce 0777.
    if (kind == QLatin1String("private") || kind.startsWith(QLatin1String("open"))) {
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        // private gives 0700, "open to others" 0777 and "open to the group" 0750.
        const mode_t mode = kind == QLatin1String("private")         ? 0700
                            : kind.endsWith(QLatin1String("others")) ? 0777
                                                                     : 0750;
        QVERIFY(::chmod(native.constData(), mode) == 0);
    } else if (kind == QLatin1String("link")) {
        // A link to a private folder is still refused, since the link could be pointed anywhere.
        QVERIFY(QFile::link(elsewhere, shortFolder));
    } else if (kind == QLatin1String("file")) {
        // Opening for writing creates an empty regular file where the folder should be.
        QFile file(shortFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    InstanceLock lock(PrivateFolder(deepRuntimeFolder(m_dir.path()), ProgramIdentity::folderLevels()),
                      shortRoot.path());
    // The deep runtime folder forces the socket into the short root.
    QVERIFY(QFileInfo(lock.socketPath()).path() == shortFolder);
    // A later start does not wait for an instance that cannot be listening there.
    QCOMPARE(lock.socketCanExist(), usable);
    QCOMPARE(lock.prepareSocketFolder(), usable);
    QCOMPARE(lock.socketCanExist(), usable);
    // A missing folder is created and a private one kept, both ending at exactly 0700.
    if (usable)
        QCOMPARE(modeOf(shortFolder), 0700);
    // No kind may lead to anything being written through the link into elsewhere.
    QVERIFY(QDir(elsewhere).isEmpty());
}

void TestDesktop::handOverArrivesAndIsAnswered()
{
    const QString socketPath = m_dir.path() + QStringLiteral("/arrives.socket");
    HandOverServer server;
    QVERIFY(server.listen(socketPath));
    server.start();
    QList<HandOverMessage> received;
    connect(&server, &HandOverServer::handOverReceived, this,
            [&received](const HandOverMessage &message) { received << message; });

    HandOverMessage message;
    message.path = QStringLiteral("/home/u/a.QLB");
    message.startupId = "id_TIME42";
    auto answered = std::async(std::launch::async, [&] { return HandOverClient::send(socketPath, message); });
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().path, message.path);
    QCOMPARE(received.first().startupId, message.startupId);
    QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QVERIFY(answered.get());
    // The owner can read the socket; group and others cannot write to it, so they cannot connect.
    QVERIFY(QFileInfo(socketPath).permissions() & QFile::ReadOwner);
    QCOMPARE(int(QFileInfo(socketPath).permissions() & (QFile::WriteGroup | QFile::WriteOther)), 0);
}

void TestDesktop::handOverDuringStartUpWaitsForStart()
{
    const QString socketPath = m_dir.path() + QStringLiteral("/startup.socket");
    HandOverServer server;
    // Listening without start: the socket accepts, but nothing is read until start is called.
    QVERIFY(server.listen(socketPath));
    QList<HandOverMessage> received;
    connect(&server, &HandOverServer::handOverReceived, this,
            [&received](const HandOverMessage &message) { received << message; });

    HandOverMessage message;
    message.path = QStringLiteral("/early.QLB");
    auto answered = std::async(std::launch::async, [&] { return HandOverClient::send(socketPath, message); });
    // The window is still being built: nothing is read yet (time for a read that must not come),
    // nothing is lost.
    QTest::qWait(300);
    // After 300 ms the client is connected and waiting, yet no message has been delivered.
    QVERIFY(received.isEmpty());
    // Once start is called, the waiting connection is read and answered, so no message is lost.
    server.start();
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.first().path, message.path);
    QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QVERIFY(answered.get());
}

void TestDesktop::clientWaitsForAStartingInstance()
{
    const QString socketPath = m_dir.path() + QStringLiteral("/late.socket");
    HandOverMessage message;
    message.path = QStringLiteral("/late.QLB");
    // The client starts before anyone listens; its default retries have to outlast the 500 ms wait
    // below.
    auto answered = std::async(std::launch::async, [&] { return HandOverClient::send(socketPath, message); });
    // The first instance holds the lock but does not listen yet: the client finds no one for a
    // while and tries again.
    QTest::qWait(500);
    HandOverServer server;
    QList<HandOverMessage> received;
    connect(&server, &HandOverServer::handOverReceived, this,
            [&received](const HandOverMessage &m) { received << m; });
    // Listening only now, after the client has already failed to connect at least once.
    QVERIFY(server.listen(socketPath));
    server.start();
    QTRY_COMPARE(received.size(), 1);
    QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QVERIFY(answered.get());
}

void TestDesktop::clientGivesUpWithoutInstance()
{
    HandOverMessage message;
    QElapsedTimer timer;
    timer.start();
    // With both limits at 300 ms, the call must give up well within 2 seconds when no socket
    // exists.
    QVERIFY(!HandOverClient::send(m_dir.path() + QStringLiteral("/nobody.socket"), message, 300, 300));
    QVERIFY(timer.elapsed() < 2000);

    // Someone accepts but never answers: the answer's time limit ends the wait.
    QLocalServer silent;
    const QString socketPath = m_dir.path() + QStringLiteral("/silent.socket");
    // A bare QLocalServer lets clients connect but never reads from or answers them.
    QVERIFY(silent.listen(socketPath));
    timer.restart();
    QVERIFY(!HandOverClient::send(socketPath, message, 300, 300));
    QVERIFY(timer.elapsed() < 2000);
}

void TestDesktop::badMessagesAreAnsweredAndIgnored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A payload length far over the limit, followed by 70000 bytes the server has to cope with.
    QTest::newRow("oversized") << QByteArray::fromHex("ffffff7f") + QByteArray(70000, 'x');
    // A path length of 100 with only 3 bytes behind it.
    QTest::newRow("path beyond the payload") << frame(payload(100, "abc"));
}

void TestDesktop::badMessagesAreAnsweredAndIgnored()
{
    QFETCH(QByteArray, bytes);
    const QString socketPath = m_dir.path() + QStringLiteral("/bad.socket");
    HandOverServer server;
    QVERIFY(server.listen(socketPath));
    server.start();
    int received = 0;
    // The lambda takes no arguments, which Qt allows for a signal with one; it only counts.
    connect(&server, &HandOverServer::handOverReceived, this, [&received] { ++received; });

    auto answer = std::async(std::launch::async, [&] { return sendRaw(socketPath, bytes); });
    QTRY_VERIFY(answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    // Even a bad message gets the single answer byte, so the sender stops waiting, and no
    // hand-over is emitted for it.
    QCOMPARE(answer.get(), QByteArray(1, HandOverMessage::kAnswer));
    QCOMPARE(received, 0);

    // The server still serves the next start.
    HandOverMessage good;
    good.path = QStringLiteral("/after.QLB");
    // The same server must still accept, parse and answer the next connection.
    auto answered = std::async(std::launch::async, [&] { return HandOverClient::send(socketPath, good); });
    QTRY_COMPARE(received, 1);
    QTRY_VERIFY(answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QVERIFY(answered.get());
}

void TestDesktop::handlerSteps_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("no path") << false << false << false << QString() << QByteArray()
                             << QStringList{QStringLiteral("activate")};
    QTest::newRow("path") << false << false << false << QStringLiteral("/a.QLB") << QByteArray()
                          << QStringList{QStringLiteral("activate"), QStringLiteral("open /a.QLB")};
    QTest::newRow("minimized: restored before the file opens")
        << false << false << true << QStringLiteral("/a.QLB") << QByteArray()
        << QStringList{QStringLiteral("restore"), QStringLiteral("activate"), QStringLiteral("open /a.QLB")};
    // The time from the startup id is passed on before activate, so the window comes forward as of
    // the user's action.
    QTest::newRow("user time first") << false << false << false << QString() << QByteArray("s_TIME99")
                                     << QStringList{QStringLiteral("time 99"), QStringLiteral("activate")};
    // The user must see that something came, and the question it waits for.
    QTest::newRow("question open, minimized: back and to the front, the file waits")
        << true << false << true << QStringLiteral("/a.QLB") << QByteArray("s_TIME99")
        << QStringList{QStringLiteral("time 99"), QStringLiteral("restore"), QStringLiteral("activate")};
    QTest::newRow("question open, no file: to the front")
        << true << false << false << QString() << QByteArray() << QStringList{QStringLiteral("activate")};
    // A running transfer holds the file back, but the window still comes forward.
    QTest::newRow("transfer running: to the front, the file waits")
        << false << true << false << QStringLiteral("/a.QLB") << QByteArray()
        << QStringList{QStringLiteral("activate")};
}

void TestDesktop::handlerSteps()
{
    QFETCH(bool, modal);
    QFETCH(bool, busy);
    QFETCH(bool, minimized);
    QFETCH(QString, path);
    QFETCH(QByteArray, startupId);
    QFETCH(QStringList, calls);
    FakeTarget target;
    target.modal = modal;
    target.busy = busy;
    target.minimized = minimized;
    HandOverHandler handler(&target);
    handler.handle(handOverOf(path, startupId));
    QCOMPARE(target.calls, calls);
    // A file is left waiting exactly when there is a path and the target refused files because of
    // modal or busy.
    QCOMPARE(handler.waitingFiles(), !path.isEmpty() && (modal || busy) ? 1 : 0);
}

void TestDesktop::waitingFilesOpenInTurn()
{
    FakeTarget target;
    target.modal = true;
    HandOverHandler handler(&target);
    for (const char *name : {"/a.QLB", "/b.QLB", "/c.QLB"})
        handler.handle(handOverOf(QLatin1String(name)));
    QCOMPARE(handler.waitingFiles(), 3);
    // While modal, all three are queued and none opened.
    QVERIFY(target.opened().isEmpty());

    // The question answered: each opens in turn, the window brought forward for each as if
    // it came now. One that comes before the waiting ones were looked at goes behind them.
    target.calls.clear();
    target.modal = false;
    // This new hand-over drains the queue first, so d opens after a, b and c.
    handler.handle(handOverOf(QStringLiteral("/d.QLB")));
    QCOMPARE(target.opened(), (QStringList{QStringLiteral("open /a.QLB"), QStringLiteral("open /b.QLB"),
                                           QStringLiteral("open /c.QLB"), QStringLiteral("open /d.QLB")}));
    QCOMPARE(handler.waitingFiles(), 0);

    // A transfer each open starts holds the next one back until it ends.
    target.calls.clear();
    // Opening e or f sets busy again, so each one holds back the next.
    target.transferring = QStringList{QStringLiteral("/e.QLB"), QStringLiteral("/f.QLB")};
    target.busy = true;
    for (const char *name : {"/e.QLB", "/f.QLB", "/g.QLB"})
        handler.handle(handOverOf(QLatin1String(name)));
    // No further handle call follows: the handler opens e on its own once busy clears, as the QTRY
    // shows.
    target.busy = false;
    QTRY_COMPARE(target.opened(), QStringList{QStringLiteral("open /e.QLB")});
    QCOMPARE(handler.waitingFiles(), 2);
    // Opening e set busy again, so it has to be cleared for f to open.
    target.busy = false;
    QTRY_COMPARE(target.opened().size(), 2);
    QCOMPARE(target.opened().last(), QStringLiteral("open /f.QLB"));
    target.busy = false;
    QTRY_COMPARE(target.opened().size(), 3);
    QCOMPARE(target.opened().last(), QStringLiteral("open /g.QLB"));
    // Each queued file is preceded by an activate of its own.
    QCOMPARE(target.calls.mid(target.calls.size() - 2),
             (QStringList{QStringLiteral("activate"), QStringLiteral("open /g.QLB")}));
}

void TestDesktop::nextFileWaitsForTheMessageBefore()
{
    FakeTarget target;
    target.failing = QStringList{QStringLiteral("/bad.QLB")};
    // busy first, so both files queue up before either opens.
    target.busy = true;
    HandOverHandler handler(&target);
    handler.handle(handOverOf(QStringLiteral("/bad.QLB")));
    handler.handle(handOverOf(QStringLiteral("/next.QLB")));
    target.busy = false;
    // The first fails and says so; the next would take the message away with it.
    QTRY_COMPARE(target.opened(), QStringList{QStringLiteral("open /bad.QLB")});
    // Once looks has grown, the handler has checked again and still held next back because of the
    // message.
    const int looked = target.looks;
    QTRY_VERIFY(target.looks > looked);
    QCOMPARE(target.opened().size(), 1);
    // Clearing the message releases next.
    target.message = false;
    QTRY_COMPARE(target.opened().size(), 2);
    QCOMPARE(target.opened().last(), QStringLiteral("open /next.QLB"));

    // The same for a file that comes while what the one before it started still runs: its
    // failure comes when the transfer ends.
    target.calls.clear();
    target.transferring = QStringList{QStringLiteral("/sent.QLB")};
    handler.handle(handOverOf(QStringLiteral("/sent.QLB")));
    QCOMPARE(target.opened(), QStringList{QStringLiteral("open /sent.QLB")});
    // later comes while the transfer from sent is still running, so it waits.
    handler.handle(handOverOf(QStringLiteral("/later.QLB")));
    // The message stands for sent's failure appearing as its transfer ends; later must not open
    // over it.
    target.message = true;
    target.busy = false;
    const int lookedAfterTransfer = target.looks;
    QTRY_VERIFY(target.looks > lookedAfterTransfer);
    QCOMPARE(target.opened().size(), 1);
    target.message = false;
    QTRY_COMPARE(target.opened().size(), 2);

    // A message that was up when a file came is one the user could see: a lone file opens over
    // it at once, one that waited for a question once it is answered; the one behind that
    // still waits for what its predecessor leaves.
    target.calls.clear();
    target.message = true;
    // The message was up when lone came, so lone opens over it at once.
    handler.handle(handOverOf(QStringLiteral("/lone.QLB")));
    QCOMPARE(target.opened(), QStringList{QStringLiteral("open /lone.QLB")});
    target.calls.clear();
    target.message = true;
    // over waits for the question and then fails, leaving a message; behind must wait for that new
    // message.
    target.modal = true;
    target.failing << QStringLiteral("/over.QLB");
    handler.handle(handOverOf(QStringLiteral("/over.QLB")));
    handler.handle(handOverOf(QStringLiteral("/behind.QLB")));
    target.modal = false;
    QTRY_COMPARE(target.opened(), QStringList{QStringLiteral("open /over.QLB")});
    const int lookedBehind = target.looks;
    QTRY_VERIFY(target.looks > lookedBehind);
    QCOMPARE(target.opened().size(), 1);
    target.message = false;
    QTRY_COMPARE(target.opened().size(), 2);
    QCOMPARE(target.opened().last(), QStringLiteral("open /behind.QLB"));
}

void TestDesktop::waitingFilesGoWithTheWindow()
{
    FakeTarget target;
    target.modal = true;
    HandOverHandler handler(&target);
    handler.handle(handOverOf(QStringLiteral("/a.QLB")));
    handler.handle(handOverOf(QStringLiteral("/b.QLB")));
    // The quit question answered with Quit.
    target.closed = true;
    target.modal = false;
    QTRY_COMPARE(handler.waitingFiles(), 0);
    QVERIFY(target.opened().isEmpty());
}

void TestDesktop::userLanguage_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("installed");

    // Space-separated, most wanted first.
    const auto row = [](const char *name, const char *languages, const char *expected) {
        // Splitting on spaces with SkipEmptyParts turns "" into an empty list for the "nothing"
        // row.
        QTest::newRow(name) << QString::fromLatin1(languages).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                            << QString::fromLatin1(expected);
    };
    row("German", "de-DE de", "de");
    row("Austrian German", "de-AT", "de");
    row("Japanese", "ja-JP ja", "ja");
    row("none of ours, then Japanese", "fr-FR it ja", "ja");
    // English comes before German, so no translation is installed and the result is empty.
    row("English before German", "en-GB de", "");
    row("C locale", "C", "");
    row("none of ours", "fr-FR fr", "");
    row("nothing", "", "");
}

// The first of the user's languages that we have wins, unless English comes before it; Qt's
// own texts come in the same language.
void TestDesktop::userLanguage()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, installed);

    const QString missing = m_dir.filePath(QStringLiteral("no-translations"));
    // The first folder does not exist; the result shows that install falls through to the next
    // folder.
    const QString language = Translations::install(uiLanguages, {missing, QStringLiteral(QUORVANE_TRANSLATIONS_DIR)});
    // Both texts are looked up before the translators are removed, while they still apply.
    const QString cancel = QCoreApplication::translate("BusyOverlay", "Cancel");
    const QString qtYes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    // Deleting the translators, which are children of the application, makes each row start
    // untranslated, as the last check confirms.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator *>());
    QCOMPARE(language, installed);
    if (installed.isEmpty()) {
        QCOMPARE(cancel, QStringLiteral("Cancel"));
        QCOMPARE(qtYes, QStringLiteral("&Yes"));
    } else {
        QVERIFY2(cancel != QStringLiteral("Cancel"), qPrintable(cancel));
        QVERIFY2(qtYes != QStringLiteral("&Yes"), qPrintable(qtYes));
    }
    QCOMPARE(QCoreApplication::translate("BusyOverlay", "Cancel"), QStringLiteral("Cancel"));
}

void TestDesktop::placement_data()
{
    QTest::addColumn<QPoint>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("expected");

    // The window in these rows is 640 by 480.
    const QRect primary(0, 0, 1920, 1050);
    const QRect right(1920, 0, 1280, 1024);
    QTest::newRow("on the primary screen") << QPoint(200, 100) << QList<QRect>{primary} << QPoint(200, 100);
    QTest::newRow("on the second screen")
        << QPoint(2000, 300) << QList<QRect>{primary, right} << QPoint(2000, 300);
    QTest::newRow("screen gone") << QPoint(2000, 300) << QList<QRect>{primary} << QPoint(0, 0);
    // At 1860, 1010 only 60 by 40 of the window is on the screen, too little, so it is reset.
    QTest::newRow("60 by 40 visible") << QPoint(1860, 1010) << QList<QRect>{primary} << QPoint(0, 0);
    // At 1820, 1000 exactly 100 by 50 stays visible, enough to keep the position.
    QTest::newRow("100 by 50 visible") << QPoint(1820, 1000) << QList<QRect>{primary} << QPoint(1820, 1000);
    // At x 1821 only 99 pixels of width are visible, so it is reset.
    QTest::newRow("99 wide visible") << QPoint(1821, 100) << QList<QRect>{primary} << QPoint(0, 0);
    QTest::newRow("left of every screen") << QPoint(-600, 100) << QList<QRect>{primary} << QPoint(0, 0);
    // A saved origin counts as no saved position.
    QTest::newRow("origin means unset") << QPoint(0, 0) << QList<QRect>{primary} << QPoint(0, 0);
    QTest::newRow("no screens") << QPoint(200, 100) << QList<QRect>() << QPoint(0, 0);
}

void TestDesktop::placement()
{
    QFETCH(QPoint, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, expected);
    QCOMPARE(WindowPlacement::restoredPosition(saved, QSize(640, 480), screens, QRect(0, 0, 1920, 1050)),
             expected);
    // The primary screen's available area may not start at the origin (a panel on the left).
    if (expected == QPoint(0, 0))
        QCOMPARE(
            WindowPlacement::restoredPosition(saved, QSize(640, 480), screens, QRect(48, 24, 1872, 1026)),
            QPoint(48, 24));
}

void TestDesktop::fittingScale_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("expected");
    // A 640 by 480 window with 32 pixels of title bar.
    QTest::newRow("fits at 1") << QSize(1024, 768) << 1.0 << 1.0;
    QTest::newRow("fits at 2") << QSize(1920, 1080) << 2.0 << 2.0;
    // Height limits here: (600 - 32) / 480 is about 1.18, below the width's 800 / 640 = 1.25.
    QTest::newRow("2 on 800 by 600") << QSize(800, 600) << 2.0 << (600.0 - 32) / 480;
    QTest::newRow("2 on a wide, low screen") << QSize(2560, 800) << 2.0 << (800.0 - 32) / 480;
    // Width limits here: 800 / 640 = 1.25, while the height would allow (1200 - 32) / 480, about
    // 2.43.
    QTest::newRow("1.5 on a narrow screen") << QSize(800, 1200) << 1.5 << 1.25;
    // The scale is never reduced below 1, even when 1 does not fit either.
    QTest::newRow("too small even at 1") << QSize(600, 400) << 2.0 << 1.0;
    // A scale below 1 that was asked for and fits is kept as it is.
    QTest::newRow("below 1 asked for, and fits") << QSize(600, 400) << 0.75 << 0.75;
}

void TestDesktop::fittingScale()
{
    QFETCH(QSize, available);
    QFETCH(qreal, scale);
    QFETCH(qreal, expected);
    QCOMPARE(WindowPlacement::fittingScale(QSize(640, 480), available, scale, 32), expected);
}

void TestDesktop::drives_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("drive"); // empty: not a drive

    // Builds one mount-info line: IDs, device, root, mount point, options, an optional field, the
    // "-" separator, file system type, source and super options.
    const auto line = [](const char *point, const char *type, const char *source) {
        return QByteArray("36 35 8:17 / ") + point + " rw,nosuid shared:1 - " + type + " " + source + " rw\n";
    };
    QTest::newRow("USB stick") << line("/media/ann/STICK", "vfat", "/dev/sdb1")
                               << QStringLiteral("/media/ann/STICK");
    QTest::newRow("udisks under /run/media")
        << line("/run/media/ann/Disk", "ext4", "/dev/sdc1") << QStringLiteral("/run/media/ann/Disk");
    // The octal escape \040 in the table becomes a space in the drive's path.
    QTest::newRow("space in the name")
        << line("/media/ann/MY\\040STICK", "exfat", "/dev/sdb1") << QStringLiteral("/media/ann/MY STICK");
    QTest::newRow("/mnt itself") << line("/mnt", "ext4", "/dev/sdd1") << QStringLiteral("/mnt");
    QTest::newRow("NTFS through FUSE")
        << line("/media/ann/Win", "fuseblk", "/dev/sda3") << QStringLiteral("/media/ann/Win");
    // The home folder given to the parser is /home/ann: mounts inside it count, home itself does
    // not.
    QTest::newRow("sshfs in home") << line("/home/ann/server", "fuse.sshfs", "ann@host:")
                                   << QStringLiteral("/home/ann/server");
    QTest::newRow("NFS share") << line("/mnt/music", "nfs4", "nas:/music") << QStringLiteral("/mnt/music");
    QTest::newRow("CIFS share") << line("/media/share", "cifs", "//nas/share")
                                << QStringLiteral("/media/share");
    QTest::newRow("the root") << line("/", "ext4", "/dev/sda1") << QString();
    QTest::newRow("home itself") << line("/home/ann", "ext4", "/dev/sda2") << QString();
    QTest::newRow("boot") << line("/boot/efi", "vfat", "/dev/sda1") << QString();
    QTest::newRow("snap") << line("/media/snap/core", "squashfs", "/dev/loop3") << QString();
    QTest::newRow("disk image") << line("/mnt/image", "iso9660", "/dev/loop0") << QString();
    QTest::newRow("container") << line("/mnt/overlay", "overlay", "overlay") << QString();
    QTest::newRow("tmpfs") << line("/mnt/scratch", "tmpfs", "tmpfs") << QString();
    QTest::newRow("elsewhere") << line("/srv/data", "ext4", "/dev/sde1") << QString();
    // Nothing follows the separator, so the line is skipped rather than misread.
    QTest::newRow("cut short") << QByteArray("36 35 8:17 / /media/x rw -") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestDesktop::drives()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, drive);
    // The root line comes first in every table, and must never count as a drive.
    const QByteArray table = QByteArray("27 1 254:0 / / rw - ext4 /dev/vda rw\n") + line;
    const QSet<QString> drives = MountedDrives::fromMountInfo(table, QStringLiteral("/home/ann"));
    QCOMPARE(drives, drive.isEmpty() ? QSet<QString>() : QSet<QString>{drive});
    // The real table reads without touching a mount.
    MountedDrives::current(QDir::homePath());
}

void TestDesktop::quitSignalsReachTheEventLoop()
{
    QuitSignals watcher;
    QVERIFY(watcher.isActive());
    QSignalSpy spy(&watcher, &QuitSignals::quitRequested);
    // One at a time: a second watcher would steal the first one's signals.
    QuitSignals second;
    // While the first watcher is active, a second one stays inactive.
    QVERIFY(!second.isActive());

    ::raise(SIGTERM);
    ::raise(SIGHUP);
    // Both signals arrive in the order raised, each carrying its signal number.
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);
    QCOMPARE(spy.at(1).at(0).toInt(), SIGHUP);
}

void TestDesktop::mountTableChangesAreReported()
{
    MountTableWatcher watcher;
    QVERIFY(watcher.isWatching());
    QSignalSpy spy(&watcher, &MountTableWatcher::changed);
    // 200 ms with no mount change must produce no changed signal.
    QTest::qWait(200); // time for a change that must not be reported: nothing changes by itself
    QCOMPARE(spy.count(), 0);

    // Mounting needs a mount namespace of our own; where the machine refuses, only the quiet
    // half is checked.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        QSKIP("no mount namespace here");
    const QString point = m_dir.path() + QStringLiteral("/stick");
    QVERIFY(QDir().mkpath(point));
    // Created after unshare, so it watches this namespace's table.
    MountTableWatcher inNamespace;
    QSignalSpy changes(&inNamespace, &MountTableWatcher::changed);
    QVERIFY(::mount("none", QFile::encodeName(point).constData(), "tmpfs", 0, nullptr) == 0);
    // At least one, since a single mount may be reported more than once.
    QTRY_VERIFY(changes.count() >= 1);
    const int afterMount = changes.count();
    QVERIFY(::umount(QFile::encodeName(point).constData()) == 0);
    QTRY_VERIFY(changes.count() > afterMount);
}

// Runs under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
