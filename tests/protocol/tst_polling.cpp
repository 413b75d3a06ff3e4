#include "instrument/VirtualInstrumentDriver.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/ModelRegularlyRequest.h"
#include "protocol/ModelTimerThread.h"
#include "usb/BulkLibTransfer.h"
#include "usb/BulkLibTransferAssistant.h"

#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// How long a test waits for something that should happen: generous, it only matters when it
// does not.
constexpr int kWaitMs = 10000;

qint64 msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Counts the instrument's answers and, when given a poll, marks it answered for each.
class AnswerCounter : public BulkLibTransferAssistant
{
public:
    std::atomic<int> answers{0};
    std::atomic<ModelRegularlyRequest *> poll{nullptr};
    void bytesLost() override {}
    void dataReceived(const quint8 *data, int length) override
    {
        if (length > 0 && data[length - 1] == 0xF7) {
            ++answers;
            if (ModelRegularlyRequest *p = poll.load())
                p->markAnswered();
        }
    }
    void deviceStateChanged() override {}
};

// A link to the virtual instrument with its port open.
struct Link
{
    BulkLibTransfer transfer{{}, std::make_unique<VirtualInstrumentDriver>()};
    AnswerCounter counter;
    Link()
    {
        transfer.addListener(&counter);
        transfer.selectDevice(1);
    }
    ~Link() { transfer.removeListener(&counter); }
};

QByteArray statusRequest()
{
    return InstrumentMessages::parameterRequest(kStatusAddress);
}

std::unique_ptr<ModelRegularlyRequest> makePoll(BulkLibTransfer *transfer, int intervalMs)
{
    const QByteArray request = statusRequest();
    return std::make_unique<ModelRegularlyRequest>(transfer,
                                                   reinterpret_cast<const quint8 *>(request.constData()),
                                                   request.size(), intervalMs, QStringLiteral("test-poll"));
}

} // namespace

class TestPolling : public QObject
{
    Q_OBJECT

private slots:
    void answeredPollNeverTimesOut();
    void unansweredPollTimesOutOncePerPeriod();
    void intervalChanges();
    void watchdogFiresOnceAfterLastArm();
    void rearmedOrDisarmedWatchdogStaysQuiet();
    void callbackRunsBeforeTheSignal();
    void endsPromptlyWithoutItsThread();
    void threadsStartWhenFirstNeeded();
};

void TestPolling::answeredPollNeverTimesOut()
{
    Link link;
    auto poll = makePoll(&link.transfer, 200);
    std::atomic<int> timeOuts{0};
    connect(
        poll.get(), &ModelRegularlyRequest::timeOut, this, [&] { ++timeOuts; }, Qt::DirectConnection);
    link.counter.poll = poll.get();
    poll->enable();
    // One at once, then one per period: five periods, each answered in time.
    QTRY_VERIFY_WITH_TIMEOUT(link.counter.answers >= 6, kWaitMs);
    QCOMPARE(timeOuts.load(), 0);
    // Waits for a delivery in progress, so the poll is not told after it is gone.
    link.transfer.removeListener(&link.counter);
}

void TestPolling::unansweredPollTimesOutOncePerPeriod()
{
    // Without a link nothing is sent, so nothing is ever answered.
    auto poll = makePoll(nullptr, 100);
    std::atomic<int> timeOuts{0};
    connect(
        poll.get(), &ModelRegularlyRequest::timeOut, this, [&] { ++timeOuts; }, Qt::DirectConnection);
    QTest::qWait(300); // three periods in which a disabled poll must not time out
    QCOMPARE(timeOuts.load(), 0);
    const auto start = Clock::now();
    poll->enable();
    QTRY_VERIFY_WITH_TIMEOUT(timeOuts >= 5, kWaitMs);
    poll->disable();
    const qint64 elapsed = msSince(start);
    const int seen = timeOuts.load();
    QVERIFY2(seen <= elapsed / 100 + 1, qPrintable(QStringLiteral("%1 in %2 ms").arg(seen).arg(elapsed)));
    QTest::qWait(300); // three periods in which a disabled poll must not time out
    QCOMPARE(timeOuts.load(), seen);
}

void TestPolling::intervalChanges()
{
    Link link;
    auto poll = makePoll(&link.transfer, 500);
    poll->setInterval(500);
    QVERIFY(!poll->isEnabled());
    QTest::qWait(700); // longer than a period: a disabled poll sends nothing
    QCOMPARE(link.counter.answers.load(), 0);

    // A period far longer than the wait: the answer shows the request went at once.
    poll->setInterval(60000);
    QVERIFY(poll->isEnabled());
    QCOMPARE(poll->interval(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(link.counter.answers.load(), 1, kWaitMs);
}

void TestPolling::watchdogFiresOnceAfterLastArm()
{
    ModelTimerThread timer(200, QStringLiteral("test-watch"));
    std::atomic<int> fired{0};
    std::atomic<qint64> firedAt{0};
    const auto start = Clock::now();
    connect(
        &timer, &ModelTimerThread::timeOut, this,
        [&] {
            firedAt = msSince(start);
            ++fired;
        },
        Qt::DirectConnection);
    timer.startWatchdog();
    timer.arm();
    QTRY_COMPARE_WITH_TIMEOUT(fired.load(), 1, kWaitMs);
    QVERIFY2(firedAt >= 195, qPrintable(QString::number(firedAt)));
    QVERIFY2(firedAt <= 400 + 300,
             qPrintable(QString::number(firedAt))); // two periods, plus a loaded machine
    QVERIFY(!timer.isArmed());
    QTest::qWait(700); // more than three periods without a second firing
    QCOMPARE(fired.load(), 1);
}

void TestPolling::rearmedOrDisarmedWatchdogStaysQuiet()
{
    ModelTimerThread timer(300, QStringLiteral("test-watch"));
    std::atomic<int> fired{0};
    connect(
        &timer, &ModelTimerThread::timeOut, this, [&] { ++fired; }, Qt::DirectConnection);
    timer.startWatchdog();
    // Armed again three times a period, for four periods: a late turn on a busy machine still
    // re-arms it in time.
    for (int i = 0; i < 12; ++i) {
        timer.arm();
        QTest::qWait(100);
    }
    timer.disarm();
    QTest::qWait(900); // three periods in which a disarmed watchdog must not fire
    QCOMPARE(fired.load(), 0);
}

void TestPolling::callbackRunsBeforeTheSignal()
{
    struct Seen
    {
        std::atomic<int> order{0};
        std::atomic<int> callbackAt{0};
        std::atomic<int> signalAt{0};
        std::atomic<bool> onTimerThread{false};
        ModelTimerThread *timer = nullptr;
    } seen;
    ModelTimerThread timer(100, QStringLiteral("test-watch"));
    seen.timer = &timer;
    timer.setCallback(
        [](void *object) {
            auto *s = static_cast<Seen *>(object);
            s->callbackAt = ++s->order;
            s->onTimerThread = QThread::currentThread() == s->timer;
        },
        &seen);
    connect(
        &timer, &ModelTimerThread::timeOut, this, [&] { seen.signalAt = ++seen.order; },
        Qt::DirectConnection);
    timer.startWatchdog();
    timer.arm();
    QTRY_COMPARE_WITH_TIMEOUT(seen.signalAt.load(), 2, kWaitMs);
    QCOMPARE(seen.callbackAt.load(), 1);
    QVERIFY(seen.onTimerThread);
}

void TestPolling::endsPromptlyWithoutItsThread()
{
    // Built and dropped at once, many times: each ends whether or not its thread got going.
    for (int i = 0; i < 50; ++i) {
        makePoll(nullptr, 500).reset();
        ModelTimerThread timer(1000, QStringLiteral("test-watch"));
        timer.startWatchdog();
    }

    // Out of threads (a child whose address space has no room for another stack): neither may
    // wait for a loop that never began.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    QSKIP("a sanitizer's runtime needs address space of its own in the child");
#endif
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 0; // no new mappings at all, so no thread stack
        ::setrlimit(RLIMIT_AS, &limit);
        {
            const quint8 request[] = {0xF0, 0xF7};
            ModelRegularlyRequest poll(nullptr, request, 2, 500, QStringLiteral("test-poll"));
            ModelTimerThread timer(1000, QStringLiteral("test-watch"));
            timer.startWatchdog();
        }
        ::_exit(0);
    }
    int status = -1;
    for (int waited = 0; waited < 100 && ::waitpid(child, &status, WNOHANG) == 0; ++waited)
        QThread::msleep(50);
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("the child hung waiting for a thread that never ran");
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestPolling::threadsStartWhenFirstNeeded()
{
    // A link that never finds its instrument needs neither thread: each starts on first use,
    // and then works as one started by hand.
    Link link;
    auto poll = makePoll(&link.transfer, 200);
    QVERIFY(!poll->isRunning());
    link.counter.poll = poll.get();
    poll->enable();
    QVERIFY(poll->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(link.counter.answers >= 2, kWaitMs); // one at once, one a period later
    // Waits for a delivery in progress, so the poll is not told after it is gone.
    link.transfer.removeListener(&link.counter);

    ModelTimerThread timer(200, QStringLiteral("test-watch"));
    std::atomic<int> fired{0};
    connect(
        &timer, &ModelTimerThread::timeOut, this, [&] { ++fired; }, Qt::DirectConnection);
    QVERIFY(!timer.isRunning());
    timer.arm();
    QVERIFY(timer.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(fired.load(), 1, kWaitMs);
}

QTEST_GUILESS_MAIN(TestPolling)
#include "tst_polling.moc"
