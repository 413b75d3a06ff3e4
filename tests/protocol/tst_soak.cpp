// A seeded fault soak: the model and its communication manager talk to a virtual instrument
// that injects faults on a seeded schedule, through random transfers and whole-instrument
// backups one after the other, as fast as they go. After each transfer: a success carries
// exactly the instrument's bytes; a failure names one cause, and that cause is true to a fault
// the instrument logged. After each backup: a complete one holds the instrument's bytes and
// verifies; an unfinished one keeps its ".partial" name and says why each missing item is
// missing, every cause true to a fault logged meanwhile. Nothing outlasts its bound; the link
// comes back Online; at the end threads, descriptors and memory are where they were after the
// warm-up.
//
//   tst_soak                                  the fixed seeds, about a minute in all
//   tst_soak --minutes 30 [--seed S]          one seed (a fresh one unless given) for longer
//   tst_soak --seed S --from-op K --ops 1     one operation of a run again
//   --rate P                                  the share of answer messages struck (0.05)

#include "instrument/ChaosSchedule.h"
#include "instrument/DemoPerformance.h"
#include "instrument/FaultLog.h"
#include "instrument/InjectedFault.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/BackupFolder.h"
#include "model/CommunicationState.h"
#include "model/InstrumentBackup.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblem.h"
#include "model/ModelMemAPI.h"
#include "model/ModelMemAPIAssistant.h"
#include "model/ParamIds.h"
#include "model/ResultCodes.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/InstrumentProtocol.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongListEntry.h"
#include "songsmf/SongSmfConverter.h"
#include "tests/support/TestEnvironment.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

using Manager = ModelCommunicationManager;
constexpr int kCauses = Manager::kIncompleteAnswer + 1;

// CTest's run: these seeds, each for its share of about a minute.
constexpr quint32 kFixedSeeds[] = {1, 2, 3, 4};
constexpr int kMsPerFixedSeed = 15000;

// After a failure or a re-plug the link is Online again within this.
constexpr int kOnlineBoundMs = 15000;
// A transfer still running after this hangs, whatever its faults.
constexpr int kHangMs = 120000;
// What a loaded machine (two shared cores, a sanitizer) adds to a transfer's bound.
constexpr int kSlackMs = 3000;
// A fault logged this long before the window still counts: its bytes may still be in the
// link's rings when the next transfer starts.
constexpr int kInFlightMs = 200;
// A backup waits this long for the link to be ready before it counts an item missing.
constexpr int kBackupLinkWaitMs = 3000;
// The share of operations, in percent, that are backups: drawn apart, so the transfers keep
// their shares among themselves.
constexpr int kBackupPercent = 6;
// Half the backups meet faults at this fraction of the rate, so that complete ones are checked
// too.
constexpr double kGentleBackupDivisor = 20;
// Resources are measured once the run has warmed up (every kind of transfer done, rings and
// buffers at their size) and again at its end, each time as the highest of kSamples samples
// taken between transfers: a port closed and opened again stops and starts threads of its own
// for a moment.
constexpr int kWarmUpOps = 10;
constexpr int kWarmUpMs = 4000;
constexpr int kSamples = 10;
constexpr int kThreadMargin = 1;
constexpr int kDescriptorMargin = 2;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr qint64 kRssMarginKb = 96 * 1024; // the sanitizers' shadow memory and history grow
#else
constexpr qint64 kRssMarginKb = 8 * 1024;
#endif
// How often a wait looks again at what worker threads set without announcing it.
constexpr int kRecheckMs = 20;
constexpr int kProgressEveryMs = 60000;

const char *causeName(int cause)
{
    switch (cause) {
    case Manager::kNoCause:
        return "none";
    case Manager::kNoAnswer:
        return "no-answer";
    case Manager::kAnswerBrokeOff:
        return "answer-broke-off";
    case Manager::kDamagedMessage:
        return "damaged-message";
    case Manager::kWriteRefused:
        return "write-refused";
    case Manager::kAnswersOutOfOrder:
        return "answers-out-of-order";
    case Manager::kWriteFailed:
        return "write-failed";
    case Manager::kPortClosed:
        return "port-closed";
    case Manager::kBytesLost:
        return "bytes-lost";
    case Manager::kIncompleteAnswer:
        return "incomplete-answer";
    }
    return "?";
}

// The causes a fault may give a transfer it strikes. A fault that may pass unnoticed (a lost
// status answer is asked for again) gives its causes leave, not a duty.
quint32 causesOf(InjectedFault::Kind kind)
{
    const auto bit = [](Manager::FailureCause cause) { return quint32(1) << cause; };
    switch (kind) {
    case InjectedFault::LostReported:
        return bit(Manager::kBytesLost);
    case InjectedFault::LostSilently:
        // The protocol counts song and song list blocks and checks a performance's name
        // block; any other lost message shows only as silence.
        return bit(Manager::kIncompleteAnswer) | bit(Manager::kAnswerBrokeOff) | bit(Manager::kNoAnswer);
    case InjectedFault::Corrupted:
        return bit(Manager::kDamagedMessage);
    case InjectedFault::DelayedLong:
        return bit(Manager::kNoAnswer) | bit(Manager::kAnswerBrokeOff);
    case InjectedFault::WriteRefused:
        return bit(Manager::kWriteRefused);
    case InjectedFault::WriteFailed:
        return bit(Manager::kWriteFailed);
    case InjectedFault::Unplugged:
        // Gone before the program heard of it, a request cannot be written.
        return bit(Manager::kPortClosed) | bit(Manager::kWriteFailed);
    case InjectedFault::Delayed:
    case InjectedFault::Split:
    case InjectedFault::Slowed:
    case InjectedFault::RealTime:
    case InjectedFault::Busy:
    case InjectedFault::Replugged:
        break;
    }
    return 0;
}

enum class Operation { Receive, Send, SongList, SongExport, Backup };
constexpr int kOperations = 5;

const char *operationName(Operation operation)
{
    switch (operation) {
    case Operation::Receive:
        return "receive";
    case Operation::Send:
        return "send";
    case Operation::SongList:
        return "song-list";
    case Operation::SongExport:
        return "song-export";
    case Operation::Backup:
        return "backup";
    }
    return "?";
}

struct Resources
{
    int threads = 0;
    int descriptors = 0;
    qint64 rssKb = 0;

    static Resources now()
    {
        Resources r;
        r.threads =
            int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        r.descriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = statm.readAll().split(' ');
            r.rssKb = fields.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
        }
        return r;
    }
    void takeHigher(const Resources &other)
    {
        threads = qMax(threads, other.threads);
        descriptors = qMax(descriptors, other.descriptors);
        rssKb = qMax(rssKb, other.rssKb);
    }
    QString text() const
    {
        return QStringLiteral("threads=%1 fds=%2 rss=%3kB").arg(threads).arg(descriptors).arg(rssKb);
    }
};

struct Options
{
    bool seedGiven = false;
    quint32 seed = 0;
    qint64 fromOp = 0;
    qint64 ops = -1; // no limit
    double minutes = 0;
    double rate = ChaosSchedule::kDefaultRate;
    QString program = QStringLiteral("tst_soak");
};

// What the views would hear; any change wakes a wait.
class Recorder : public ModelMemAPIAssistant
{
public:
    std::function<void()> wake;
    // Failures announced while the soak had no transfer running.
    int failuresWhileIdle = 0;
    qint64 idleFailureMs = 0;
    int idleFailureCause = 0;
    ModelMemAPI *model = nullptr;
    bool transferRunning = false;
    // While a backup runs: the cause of each failure it announced.
    bool collectingCauses = false;
    QVector<int> causes;

    // The latest announcements, oldest first, for a report.
    QVector<QPair<qint64, QString>> history;

    void connectionStateChanged(int state) override { poke(QStringLiteral("connection %1").arg(state)); }
    void communicationStateChanged(int state) override { poke(QStringLiteral("state %1").arg(state)); }
    void communicationResultChanged(int result) override
    {
        if (collectingCauses && ResultCodes::isLinkFailure(result))
            causes.append(model->manager() ? int(model->manager()->lastFailureCause()) : 0);
        if (!transferRunning && ResultCodes::isLinkFailure(result)) {
            ++failuresWhileIdle;
            idleFailureMs = InjectedFault::nowMs();
            // What the link said it saw (read without the link's lock, as the window does).
            idleFailureCause = model->manager() ? int(model->manager()->lastFailureCause()) : 0;
        }
        poke(QStringLiteral("result 0x%1%2")
                 .arg(result, 0, 16)
                 .arg(transferRunning ? QString() : QStringLiteral(" idle")));
    }
    void statusMessageResultChanged(int status) override
    {
        poke(QStringLiteral("status 0x%1").arg(status, 0, 16));
    }
    void firmwareVersionChanged(const QString &) override { poke(QStringLiteral("firmware")); }
    void deviceListChanged() override { poke(QStringLiteral("device list")); }
    void deviceSelected() override { poke(QStringLiteral("device chosen")); }

    QString recent(qint64 originMs) const
    {
        QStringList out;
        for (const auto &entry : history)
            out << QStringLiteral("%1@%2ms").arg(entry.second).arg(entry.first - originMs);
        return out.join(QStringLiteral(", "));
    }

private:
    void poke(const QString &what)
    {
        history.append({InjectedFault::nowMs(), what});
        if (history.size() > 24)
            history.removeFirst();
        if (wake)
            wake();
    }
};

struct Tally
{
    qint64 operations = 0;
    std::array<qint64, kOperations> byOperation{};
    std::array<qint64, kOperations> successes{};
    std::array<qint64, kCauses> failures{};
    std::array<qint64, kOperations> longestMs{};
    // Backups that ended Complete count as successes; these are the others.
    qint64 backupsIncomplete = 0;
    qint64 backupsFailed = 0;
    qint64 backupItemsMissing = 0;
    qint64 refusedStarts = 0;
    qint64 recoveries = 0;
    qint64 longestRecoveryMs = 0;
};

// One soak over one seed: a model and a virtual instrument of its own.
class SoakRun
{
public:
    // Backups are made in fresh folders below scratch.
    SoakRun(const Options &options, quint32 seed, qint64 budgetMs, const QString &scratch)
        : m_options(options), m_seed(seed), m_budgetMs(budgetMs), m_scratch(scratch)
    {
    }
    ~SoakRun()
    {
        if (m_model)
            m_model->removeAssistant(&m_view);
    }

    // False, with *report saying what, on the first violation.
    bool run(QString *report);

private:
    bool setUp(QString *report);
    bool operation(qint64 index, QString *report);
    bool backup(qint64 index, quint32 chaosSeed, double rate, QString *report);
    // Brings the link Online and idle, choosing the instrument again once it is back after an
    // unplug, as its user would.
    bool ensureOnline(QString *why);
    template <typename Done> bool waitFor(Done done, int boundMs);
    // False, with *report, when a failure was announced while nothing ran.
    bool quietWhileIdle(qint64 index, Operation kind, const QVector<InjectedFault> &faults, qint64 startMs,
                        QString *report);
    bool check(Operation operation, int songNumber, const QByteArray &sent,
               const QVector<InjectedFault> &faults, QString *why);
    bool checkBackup(const InstrumentBackup &backup, InstrumentBackup::Outcome outcome,
                     const QVector<int> &causes, const QVector<InjectedFault> &faults, QString *why);
    bool checkBackupFiles(const QString &folder, bool whole, const QVector<InjectedFault> &faults,
                          QString *why);
    // Whether a performance read is the instrument's, less any of the blocks lost meanwhile.
    bool isInstrumentPerformance(const QByteArray &read, const QVector<InjectedFault> &faults);
    QVector<InjectedFault> faultsBetween(qint64 fromMs, qint64 toMs);
    static QString describe(const QVector<InjectedFault> &faults, qint64 originMs);
    QString violation(qint64 index, Operation operation, const QVector<InjectedFault> &faults,
                      qint64 originMs, const QString &why) const;
    void printSummary(bool measured, const Resources &start, const Resources &end, qint64 elapsedMs) const;

    int connection() { return m_model->getIntCurrent(kConnectionState); }
    int state() { return m_model->getIntCurrent(kCommunicationState); }
    int result() { return m_model->getIntCurrent(kCommunicationResult); }

    const Options m_options;
    const quint32 m_seed;
    const qint64 m_budgetMs;
    const QString m_scratch;
    VirtualInstrument *m_instrument = nullptr;
    std::unique_ptr<ModelMemAPI> m_model;
    Recorder m_view;
    QString m_instrumentName;
    QVector<StoredSong> m_songs;
    QMap<int, QByteArray> m_songFiles; // what the converter makes of each song's data
    QMap<int, QByteArray> m_songDumps; // each song's bulk dump as the instrument sends it
    quint64 m_nextFault = 0;
    QVector<InjectedFault> m_recentFaults;
    std::array<quint64, InjectedFault::kKinds> m_faultsBefore{};
    qint64 m_previousEndMs = 0;
    Tally m_tally;
};

template <typename Done> bool SoakRun::waitFor(Done done, int boundMs)
{
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        m_view.wake = [&loop] { loop.quit(); };
        QTimer::singleShot(int(qMin<qint64>(kRecheckMs, deadline.remainingTime())), &loop, &QEventLoop::quit);
        loop.exec();
        m_view.wake = nullptr;
    }
    return true;
}

bool SoakRun::setUp(QString *report)
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.config.songBlockBytes = 100; // songs of several blocks, so a lost one shows
    m_instrumentName = content.config.name;
    m_songs = content.songs;
    QTemporaryDir scratch;
    for (const StoredSong &song : qAsConst(m_songs)) {
        const QString path = scratch.filePath(QStringLiteral("song.mid"));
        QFile file(path);
        if (SongSmfConverter::convert(song.data.constData(), song.data.size(), path) != 0 ||
            !file.open(QIODevice::ReadOnly)) {
            *report = QStringLiteral("the converter refuses demo song %1").arg(song.number);
            return false;
        }
        m_songFiles.insert(song.number, file.readAll());
    }
    // Asked of an instrument of its own: the soak's one has faults switched on.
    VirtualInstrument holder(content);
    for (const StoredSong &song : qAsConst(m_songs)) {
        QByteArray dump;
        for (const QByteArray &message :
             holder.answer(InstrumentMessages::dumpRequest(songDataAddress(quint8(song.number)))))
            dump += message;
        m_songDumps.insert(song.number, dump);
    }

    auto driver = std::make_unique<VirtualInstrumentDriver>(content);
    m_instrument = &driver->instrument();
    // Settings stay in memory: tests running beside this one share the saved ones.
    m_model = std::make_unique<ModelMemAPI>(std::move(driver), ExportFolder::forCurrentUser(),
                                            ModelMemAPI::SettingsAccess::ReadOnly);
    m_model->completeRegistration();
    m_view.model = m_model.get();
    m_model->addAssistant(&m_view);

    // The song list first, without faults: exports need it.
    QString why;
    if (!ensureOnline(&why) || !m_model->requestSongList() ||
        !waitFor([this] { return state() == kCommunicationIdle; }, kHangMs) || result() != kResultSuccess) {
        *report = QStringLiteral("seed=%1: the link did not start: %2").arg(m_seed).arg(why);
        return false;
    }
    m_nextFault = m_instrument->faultLog().nextSequence();
    m_faultsBefore = m_instrument->faultLog().counts();
    return true;
}

bool SoakRun::run(QString *report)
{
    if (!setUp(report))
        return false;
    QElapsedTimer clock;
    clock.start();
    m_previousEndMs = InjectedFault::nowMs();
    Resources start;
    int startSamples = 0;
    qint64 startDone = 0; // operations done when the warm-up's samples were complete
    std::deque<Resources> latest;
    qint64 done = 0;
    qint64 nextProgressMs = kProgressEveryMs;
    for (qint64 index = m_options.fromOp;; ++index) {
        if (clock.elapsed() >= m_budgetMs || (m_options.ops >= 0 && done >= m_options.ops))
            break;
        if (!operation(index, report))
            return false;
        ++done;
        const Resources now = Resources::now();
        if (startSamples < kSamples && done >= kWarmUpOps && clock.elapsed() >= kWarmUpMs) {
            start.takeHigher(now);
            if (++startSamples == kSamples)
                startDone = done;
        }
        latest.push_back(now);
        if (latest.size() > std::size_t(kSamples))
            latest.pop_front();
        if (clock.elapsed() >= nextProgressMs) {
            nextProgressMs += kProgressEveryMs;
            qInfo().noquote() << QStringLiteral("seed=%1 after %2 min: %3 operations, %4 per second, %5")
                                     .arg(m_seed)
                                     .arg(clock.elapsed() / 60000)
                                     .arg(m_tally.operations)
                                     .arg(m_tally.operations * 1000.0 / qMax<qint64>(1, clock.elapsed()), 0,
                                          'f', 1)
                                     .arg(now.text());
        }
    }
    m_instrument->stopChaos();
    QString why;
    if (!ensureOnline(&why)) {
        *report = QStringLiteral("seed=%1 at the end: %2").arg(m_seed).arg(why);
        return false;
    }
    Resources end = Resources::now();
    for (const Resources &sample : latest)
        end.takeHigher(sample);
    // The end's samples must come after the warm-up's.
    const bool measured = startSamples == kSamples && done >= startDone + kSamples;
    printSummary(measured, start, end, clock.elapsed());
    if (measured &&
        (end.threads > start.threads + kThreadMargin ||
         end.descriptors > start.descriptors + kDescriptorMargin || end.rssKb > start.rssKb + kRssMarginKb)) {
        *report = QStringLiteral("seed=%1: resources grew: %2 after the warm-up, %3 at the end")
                      .arg(m_seed)
                      .arg(start.text(), end.text());
        return false;
    }
    return true;
}

bool SoakRun::ensureOnline(QString *why)
{
    QElapsedTimer clock;
    clock.start();
    bool recovered = false;
    qint64 lastChoiceMs = -1000;
    const bool online = waitFor(
        [&] {
            if (connection() == kOnline && state() == kCommunicationIdle)
                return true;
            // The port closed under the link (the instrument went): once it is back, choose it
            // again. Not more often than a first answer can come.
            const bool portLost =
                m_model->statusMessageResult() == kStatusPortFailed || m_model->currentDeviceIndex() < 1;
            if (portLost && state() == kCommunicationIdle && clock.elapsed() - lastChoiceMs >= 200) {
                const int index = m_model->deviceNames().indexOf(m_instrumentName);
                if (index > 0) {
                    lastChoiceMs = clock.elapsed();
                    recovered = true;
                    m_model->selectDevice(index);
                }
            }
            return false;
        },
        kOnlineBoundMs);
    if (recovered) {
        ++m_tally.recoveries;
        m_tally.longestRecoveryMs = qMax(m_tally.longestRecoveryMs, clock.elapsed());
    }
    if (!online)
        *why = QStringLiteral("the link was not Online within %1 ms (connection %2, status 0x%3, device %4)")
                   .arg(kOnlineBoundMs)
                   .arg(connection())
                   .arg(m_model->statusMessageResult(), 0, 16)
                   .arg(m_model->currentDeviceIndex());
    return online;
}

QVector<InjectedFault> SoakRun::faultsBetween(qint64 fromMs, qint64 toMs)
{
    const QVector<InjectedFault> fresh = m_instrument->faultLog().since(m_nextFault);
    if (!fresh.isEmpty())
        m_nextFault = fresh.last().sequence + 1;
    m_recentFaults += fresh;
    // Older than anything a window still reaches: a fault lasts two seconds at most.
    const qint64 forgetBefore = fromMs - 10000;
    m_recentFaults.erase(
        std::remove_if(m_recentFaults.begin(), m_recentFaults.end(),
                       [forgetBefore](const InjectedFault &f) { return f.endMs < forgetBefore; }),
        m_recentFaults.end());
    QVector<InjectedFault> out;
    for (const InjectedFault &fault : qAsConst(m_recentFaults)) {
        if (fault.endMs >= fromMs && fault.startMs <= toMs)
            out.append(fault);
    }
    return out;
}

QString SoakRun::describe(const QVector<InjectedFault> &faults, qint64 originMs)
{
    QStringList parts;
    for (const InjectedFault &fault : faults) {
        QString part = QString::fromLatin1(InjectedFault::name(fault.kind));
        if (fault.endMs > fault.startMs)
            part += QStringLiteral("(%1ms)").arg(fault.endMs - fault.startMs);
        part += QStringLiteral("@%1%2ms")
                    .arg(fault.startMs >= originMs ? QStringLiteral("+") : QString())
                    .arg(fault.startMs - originMs);
        if (fault.message.size() > 10)
            part += QStringLiteral("[%1]").arg(QString::fromLatin1(fault.message.mid(8, 3).toHex()));
        parts << part;
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString SoakRun::violation(qint64 index, Operation operation, const QVector<InjectedFault> &faults,
                           qint64 originMs, const QString &why) const
{
    return QStringLiteral("seed=%1 op=%2 kind=%3 faults=%4: %5\n"
                          "replay this operation: %6 --seed %1 --from-op %2 --ops 1 --rate %7\n"
                          "replay the run to it:  %6 --seed %1 --ops %8 --rate %7")
        .arg(m_seed)
        .arg(index)
        .arg(QLatin1String(operationName(operation)), describe(faults, originMs), why, m_options.program)
        .arg(m_options.rate)
        .arg(index + 1);
}

bool SoakRun::operation(qint64 index, QString *report)
{
    // Everything about operation `index` comes from the seed and the index, so that one
    // command replays it.
    std::seed_seq sequence{m_seed, quint32(index), quint32(index >> 32), 0x50A4u};
    std::mt19937 random(sequence);
    const int roll = std::uniform_int_distribution<int>(0, 99)(random);
    const Operation kind = roll < 35   ? Operation::Receive
                           : roll < 60 ? Operation::Send
                           : roll < 75 ? Operation::SongList
                                       : Operation::SongExport;
    const int songNumber =
        m_songs.at(std::uniform_int_distribution<int>(0, m_songs.size() - 1)(random)).number;
    QByteArray sent;
    if (kind == Operation::Send) {
        const int blocks = std::uniform_int_distribution<int>(2, 60)(random);
        const int bytes = std::uniform_int_distribution<int>(20, 120)(random);
        sent = buildPerformance(QByteArray("Soak ") + QByteArray::number(index), blocks, bytes);
    }
    const quint32 chaosSeed = std::uniform_int_distribution<quint32>()(random);
    // Drawn last: the transfers keep the draws they had.
    if (std::uniform_int_distribution<int>(0, 99)(random) < kBackupPercent) {
        // A backup makes dozens of transfers: at the full rate hardly one would be complete.
        const bool gentle = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        return backup(index, chaosSeed, gentle ? m_options.rate / kGentleBackupDivisor : m_options.rate,
                      report);
    }

    QString why;
    bool started = false;
    qint64 startMs = 0;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        if (!ensureOnline(&why)) {
            *report = violation(index, kind, faultsBetween(m_previousEndMs, InjectedFault::nowMs()),
                                m_previousEndMs, why);
            return false;
        }
        if (kind == Operation::Send)
            m_model->setStrCurrent(kPerformanceEditBufferData,
                                   QString::fromLatin1(sent.constData(), sent.size()));
        m_instrument->setChaos(chaosSeed, m_options.rate);
        startMs = InjectedFault::nowMs();
        m_view.transferRunning = true;
        switch (kind) {
        case Operation::Receive:
            started = m_model->manager()->requestPerformance();
            break;
        case Operation::Send:
            started = m_model->manager()->sendPerformance();
            break;
        case Operation::SongList:
            started = m_model->requestSongList();
            break;
        case Operation::SongExport:
            started = m_model->requestSongData(songNumber);
            break;
        case Operation::Backup:
            break;
        }
        if (!started) {
            // The link left Online in between (a busy status, say): wait for it again.
            m_view.transferRunning = false;
            ++m_tally.refusedStarts;
        }
    }
    if (!started) {
        *report =
            violation(index, kind, faultsBetween(m_previousEndMs, InjectedFault::nowMs()), m_previousEndMs,
                      QStringLiteral("the link was Online and idle, yet the transfer would not start"));
        return false;
    }

    const bool ended = waitFor([this] { return state() == kCommunicationIdle; }, kHangMs);
    const qint64 endMs = InjectedFault::nowMs();
    m_view.transferRunning = false;
    const QVector<InjectedFault> faults = faultsBetween(m_previousEndMs - kInFlightMs, endMs);
    m_previousEndMs = endMs;
    if (!ended) {
        *report =
            violation(index, kind, faults, startMs, QStringLiteral("still running after %1 ms").arg(kHangMs));
        return false;
    }

    const qint64 durationMs = endMs - startMs;
    const int k = int(kind);
    ++m_tally.operations;
    ++m_tally.byOperation[k];
    m_tally.longestMs[k] = qMax(m_tally.longestMs[k], durationMs);

    // The bound: the watchdog, plus whatever the faults held the answers back, plus slack.
    qint64 boundMs =
        (kind == Operation::Send ? Manager::kSendTimeoutMs : Manager::kReceiveTimeoutMs) + kSlackMs;
    for (const InjectedFault &fault : faults)
        boundMs += fault.endMs - fault.startMs;
    if (durationMs > boundMs) {
        *report = violation(
            index, kind, faults, startMs,
            QStringLiteral("took %1 ms, more than its bound of %2 ms").arg(durationMs).arg(boundMs));
        return false;
    }
    if (!check(kind, songNumber, sent, faults, &why)) {
        *report = violation(index, kind, faults, startMs, why);
        return false;
    }
    return quietWhileIdle(index, kind, faults, startMs, report);
}

bool SoakRun::quietWhileIdle(qint64 index, Operation kind, const QVector<InjectedFault> &faults,
                             qint64 startMs, QString *report)
{
    if (m_view.failuresWhileIdle == 0)
        return true;
    *report = violation(index, kind, faults, startMs,
                        QStringLiteral("a failure (cause %1) was announced at %2 ms while no transfer ran; "
                                       "the link said: %3")
                            .arg(QLatin1String(causeName(m_view.idleFailureCause)))
                            .arg(m_view.idleFailureMs - startMs)
                            .arg(m_view.recent(startMs)));
    return false;
}

bool SoakRun::backup(qint64 index, quint32 chaosSeed, double rate, QString *report)
{
    const Operation kind = Operation::Backup;
    QTemporaryDir parent(QDir(m_scratch).filePath(QStringLiteral("backup-XXXXXX")));
    if (!parent.isValid()) {
        *report = violation(index, kind, {}, InjectedFault::nowMs(),
                            QStringLiteral("no folder to back up into: %1").arg(parent.errorString()));
        return false;
    }
    InstrumentBackup backup(m_model.get());
    bool ended = false;
    InstrumentBackup::Outcome outcome = InstrumentBackup::Failed;
    QObject::connect(&backup, &InstrumentBackup::finished, [&](InstrumentBackup::Outcome result) {
        outcome = result;
        ended = true;
        if (m_view.wake)
            m_view.wake();
    });

    QString why;
    bool started = false;
    qint64 startMs = 0;
    for (int attempt = 0; attempt < 20 && !started; ++attempt) {
        if (!ensureOnline(&why)) {
            *report = violation(index, kind, faultsBetween(m_previousEndMs, InjectedFault::nowMs()),
                                m_previousEndMs, why);
            return false;
        }
        m_instrument->setChaos(chaosSeed, rate);
        startMs = InjectedFault::nowMs();
        m_view.transferRunning = true;
        m_view.causes.clear();
        m_view.collectingCauses = true;
        started = backup.start(parent.path());
        if (!started) {
            // As with a transfer: the link left Online in between.
            m_view.transferRunning = false;
            m_view.collectingCauses = false;
            ++m_tally.refusedStarts;
        }
    }
    if (!started) {
        *report =
            violation(index, kind, faultsBetween(m_previousEndMs, InjectedFault::nowMs()), m_previousEndMs,
                      QStringLiteral("the link was Online and idle, yet the backup would not start: %1")
                          .arg(backup.errorString()));
        return false;
    }

    // Each item (two reads of the performance, the list, every song) within its watchdog and
    // the backup's wait for the link; anything beyond that hangs.
    const qint64 items = m_songs.size() + 3;
    const qint64 hangMs = items * (Manager::kReceiveTimeoutMs + kBackupLinkWaitMs + kSlackMs) + kHangMs;
    const bool finished = waitFor([&ended] { return ended; }, int(hangMs));
    const qint64 endMs = InjectedFault::nowMs();
    m_view.transferRunning = false;
    m_view.collectingCauses = false;
    const QVector<int> causes = m_view.causes;
    const QVector<InjectedFault> faults = faultsBetween(m_previousEndMs - kInFlightMs, endMs);
    m_previousEndMs = endMs;
    if (!finished) {
        *report =
            violation(index, kind, faults, startMs, QStringLiteral("still running after %1 ms").arg(hangMs));
        return false;
    }

    const qint64 durationMs = endMs - startMs;
    const int k = int(kind);
    ++m_tally.operations;
    ++m_tally.byOperation[k];
    m_tally.longestMs[k] = qMax(m_tally.longestMs[k], durationMs);

    // The bound: each item's watchdog with slack, a wait for the link after each failure and
    // before the first item, and whatever the faults held the answers back.
    qint64 boundMs = items * (Manager::kReceiveTimeoutMs + kSlackMs) +
                     (backup.missing().size() + causes.size() + 1) * kBackupLinkWaitMs;
    for (const InjectedFault &fault : faults)
        boundMs += fault.endMs - fault.startMs;
    if (durationMs > boundMs) {
        *report = violation(
            index, kind, faults, startMs,
            QStringLiteral("took %1 ms, more than its bound of %2 ms").arg(durationMs).arg(boundMs));
        return false;
    }
    if (!checkBackup(backup, outcome, causes, faults, &why)) {
        *report = violation(index, kind, faults, startMs, why);
        return false;
    }
    return quietWhileIdle(index, kind, faults, startMs, report);
}

bool SoakRun::checkBackup(const InstrumentBackup &backup, InstrumentBackup::Outcome outcome,
                          const QVector<int> &causes, const QVector<InjectedFault> &faults, QString *why)
{
    // Every transfer of it that failed, failed for a fault logged meanwhile.
    quint32 allowed = 0;
    for (const InjectedFault &fault : faults)
        allowed |= causesOf(fault.kind);
    for (const int cause : causes) {
        if (cause <= Manager::kNoCause || cause >= kCauses) {
            *why = QStringLiteral("one of its transfers failed without a cause");
            return false;
        }
        ++m_tally.failures[cause];
        if ((allowed & (quint32(1) << cause)) == 0) {
            *why = QStringLiteral("one of its transfers failed with cause %1, which no fault logged "
                                  "meanwhile explains")
                       .arg(QLatin1String(causeName(cause)));
            return false;
        }
    }
    const QString missing = backup.missing().join(QStringLiteral("; "));
    m_tally.backupItemsMissing += backup.missing().size();
    const QString folder = backup.path();
    switch (outcome) {
    case InstrumentBackup::Stopped:
        *why = QStringLiteral("stopped, though nothing cancelled it");
        return false;
    case InstrumentBackup::Failed:
        ++m_tally.backupsFailed;
        if (backup.errorString().isEmpty()) {
            *why = QStringLiteral("failed without saying why");
            return false;
        }
        if (faults.isEmpty()) {
            *why = QStringLiteral("failed (%1) with no fault logged meanwhile").arg(backup.errorString());
            return false;
        }
        return true;
    case InstrumentBackup::Complete: {
        if (!causes.isEmpty() || !backup.missing().isEmpty()) {
            *why = QStringLiteral("complete, though %1 of its transfers failed and it misses: %2")
                       .arg(causes.size())
                       .arg(missing);
            return false;
        }
        if (folder.endsWith(QLatin1String(BackupFolder::kPartialSuffix)) || !QFileInfo(folder).isDir()) {
            *why = QStringLiteral("complete, but its folder is \"%1\"").arg(folder);
            return false;
        }
        QStringList problems;
        if (!BackupFolder::verify(folder, &problems)) {
            *why = QStringLiteral("complete, but it does not verify: %1")
                       .arg(problems.join(QStringLiteral(" ")));
            return false;
        }
        if (!checkBackupFiles(folder, true, faults, why))
            return false;
        ++m_tally.successes[int(Operation::Backup)];
        return true;
    }
    case InstrumentBackup::Incomplete:
        break;
    }
    ++m_tally.backupsIncomplete;
    QString whole = folder;
    whole.chop(int(qstrlen(BackupFolder::kPartialSuffix)));
    if (!folder.endsWith(QLatin1String(BackupFolder::kPartialSuffix)) || !QFileInfo(folder).isDir() ||
        QFileInfo::exists(whole)) {
        *why = QStringLiteral("incomplete, but its folder is \"%1\"").arg(folder);
        return false;
    }
    if (backup.missing().isEmpty()) {
        *why = QStringLiteral("incomplete, yet it names nothing missing");
        return false;
    }
    for (const QString &line : backup.missing()) {
        if (line.section(QStringLiteral(": "), 1).trimmed().isEmpty()) {
            *why = QStringLiteral("incomplete, and \"%1\" says no cause").arg(line);
            return false;
        }
    }
    if (faults.isEmpty()) {
        *why = QStringLiteral("incomplete (%1) with no fault logged meanwhile").arg(missing);
        return false;
    }
    // What it kept matches its manifest, ready for a resume: the one problem is that it is not
    // complete.
    QStringList problems;
    BackupFolder::verify(folder, &problems);
    if (problems.size() != 1) {
        *why = QStringLiteral("incomplete, and its files do not match its manifest: %1")
                   .arg(problems.join(QStringLiteral(" ")));
        return false;
    }
    if (!checkBackupFiles(folder, false, faults, why)) {
        *why += QStringLiteral(" (it misses: %1)").arg(missing);
        return false;
    }
    return true;
}

bool SoakRun::checkBackupFiles(const QString &folder, bool whole, const QVector<InjectedFault> &faults,
                               QString *why)
{
    QJsonObject manifest;
    QString error;
    if (!BackupFolder::readManifest(folder, &manifest, &error)) {
        *why = error;
        return false;
    }
    if (manifest.value(QStringLiteral("complete")).toBool() != whole) {
        *why =
            QStringLiteral("its manifest calls it %1").arg(QLatin1String(whole ? "incomplete" : "complete"));
        return false;
    }
    const auto readAll = [&folder](const QString &name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    const QString library = manifest.value(QLatin1String(BackupFolder::kLibraryKey)).toString();
    if (library.isEmpty()) {
        if (whole || manifest.value(QStringLiteral("performanceMissing")).toString().isEmpty()) {
            *why = QStringLiteral("its manifest names no performance, and no cause for that");
            return false;
        }
    } else {
        const QByteArray syx = readAll(QLatin1String(BackupFolder::kPerformanceSyx));
        if (!isInstrumentPerformance(syx, faults)) {
            *why = QStringLiteral("%1 holds %2 bytes that are not the instrument's %3")
                       .arg(QLatin1String(BackupFolder::kPerformanceSyx))
                       .arg(syx.size())
                       .arg(m_instrument->performance().size());
            return false;
        }
        QFile file(QDir(folder).filePath(library));
        QByteArray records;
        LibraryProblem problem = LibraryProblem::None;
        if (!file.open(QIODevice::ReadOnly) || !LibraryFile::read(file, &records, &problem)) {
            *why = QStringLiteral("its library file \"%1\" does not load (problem %2)")
                       .arg(library)
                       .arg(int(problem));
            return false;
        }
        const QByteArray kept =
            LibraryFile::decodeRecords(records).value(kPerformanceEditBufferData).toString().toLatin1();
        if (kept != syx) {
            *why = QStringLiteral("its library file \"%1\" holds another performance than %2")
                       .arg(library, QLatin1String(BackupFolder::kPerformanceSyx));
            return false;
        }
    }

    if (!manifest.contains(QStringLiteral("songCount"))) {
        if (whole || manifest.value(QStringLiteral("songListMissing")).toString().isEmpty()) {
            *why = QStringLiteral("its manifest holds no song list, and no cause for that");
            return false;
        }
        return true;
    }
    const int songCount = manifest.value(QStringLiteral("songCount")).toInt();
    if (songCount != m_songs.size()) {
        *why = QStringLiteral("its manifest counts %1 songs; the instrument holds %2")
                   .arg(songCount)
                   .arg(m_songs.size());
        return false;
    }
    // Every song of the list is named, with its files or why it is missing.
    QMap<int, QJsonObject> named;
    for (const QJsonValue &value : manifest.value(QStringLiteral("songs")).toArray())
        named.insert(value.toObject().value(QStringLiteral("number")).toInt(), value.toObject());
    for (const StoredSong &stored : qAsConst(m_songs)) {
        const QJsonObject song = named.value(stored.number);
        const QStringList files = song.value(QStringLiteral("files")).toVariant().toStringList();
        if (files.isEmpty()) {
            const QString cause = song.value(QStringLiteral("missing")).toString();
            if (whole || cause.isEmpty()) {
                *why = QStringLiteral("song %1 is not in it (%2)")
                           .arg(stored.number)
                           .arg(cause.isEmpty() ? QStringLiteral("no cause named") : cause);
                return false;
            }
            continue;
        }
        for (const QString &name : files) {
            const QByteArray expected = name.endsWith(QLatin1String(".mid"))
                                            ? m_songFiles.value(stored.number)
                                            : m_songDumps.value(stored.number);
            if (readAll(name) != expected) {
                *why = QStringLiteral("%1 is not song %2 as the instrument holds it")
                           .arg(name)
                           .arg(stored.number);
                return false;
            }
        }
    }
    return true;
}

bool SoakRun::isInstrumentPerformance(const QByteArray &read, const QVector<InjectedFault> &faults)
{
    // The protocol has no block count: a performance block other than the name block that was
    // lost without a trace goes unnoticed. The performance may lack any of the blocks lost
    // meanwhile (the same bytes may have been lost from an earlier answer), and nothing else.
    const QByteArray whole = m_instrument->performance();
    QVector<QByteArray> lost;
    for (const InjectedFault &fault : faults) {
        if (fault.kind == InjectedFault::LostSilently && !fault.message.isEmpty() &&
            whole.contains(fault.message) && lost.size() < 10)
            lost.append(fault.message);
    }
    bool matches = false;
    for (quint32 subset = 0; !matches && subset < (quint32(1) << lost.size()); ++subset) {
        QByteArray expected = whole;
        for (int i = 0; i < lost.size(); ++i) {
            const int at = (subset >> i) & 1 ? expected.indexOf(lost[i]) : -1;
            if (at >= 0)
                expected.remove(at, lost[i].size());
        }
        matches = read == expected;
    }
    return matches;
}

bool SoakRun::check(Operation operation, int songNumber, const QByteArray &sent,
                    const QVector<InjectedFault> &faults, QString *why)
{
    const int outcome = result();
    const int cause = int(m_model->manager()->lastFailureCause());
    if (outcome == kResultSuccess) {
        ++m_tally.successes[int(operation)];
        switch (operation) {
        case Operation::Receive: {
            const QByteArray received = m_model->getStrCurrent(kPerformanceEditBufferData).toLatin1();
            if (!isInstrumentPerformance(received, faults)) {
                *why = QStringLiteral("succeeded with %1 bytes that are not the instrument's %2")
                           .arg(received.size())
                           .arg(m_instrument->performance().size());
                return false;
            }
            break;
        }
        case Operation::Send:
            if (m_instrument->performance() != sent) {
                *why = QStringLiteral("succeeded, but the instrument holds %1 bytes, not the %2 sent")
                           .arg(m_instrument->performance().size())
                           .arg(sent.size());
                return false;
            }
            break;
        case Operation::SongList: {
            QList<SongListEntry> list = m_model->songList();
            std::sort(list.begin(), list.end(),
                      [](const SongListEntry &a, const SongListEntry &b) { return a.number < b.number; });
            bool same = list.size() == m_songs.size();
            for (int i = 0; same && i < list.size(); ++i)
                same = list[i].number == m_songs[i].number && list[i].date == m_songs[i].date &&
                       list[i].name == QString::fromUtf8(m_songs[i].name);
            if (!same) {
                *why = QStringLiteral("succeeded with a song list that is not the instrument's");
                return false;
            }
            break;
        }
        case Operation::Backup:
            break;
        case Operation::SongExport: {
            QFile file(m_model->lastExportPath());
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != m_songFiles.value(songNumber)) {
                *why = QStringLiteral("succeeded, but %1 is not what the converter makes of song %2")
                           .arg(m_model->lastExportPath())
                           .arg(songNumber);
                return false;
            }
            break;
        }
        }
        return true;
    }
    if (outcome != kResultFailed) {
        *why = QStringLiteral("ended with result 0x%1, cause %2")
                   .arg(outcome, 0, 16)
                   .arg(QLatin1String(causeName(cause)));
        return false;
    }
    if (cause <= Manager::kNoCause || cause >= kCauses) {
        *why = QStringLiteral("failed without a cause");
        return false;
    }
    ++m_tally.failures[cause];
    quint32 allowed = 0;
    for (const InjectedFault &fault : faults)
        allowed |= causesOf(fault.kind);
    if ((allowed & (quint32(1) << cause)) == 0) {
        *why = QStringLiteral("failed with cause %1, which no fault logged meanwhile explains")
                   .arg(QLatin1String(causeName(cause)));
        return false;
    }
    return true;
}

void SoakRun::printSummary(bool measured, const Resources &start, const Resources &end,
                           qint64 elapsedMs) const
{
    QStringList lines;
    lines << QStringLiteral("seed=%1 rate=%2: %3 operations in %4 s, %5 per second; %6 refused starts")
                 .arg(m_seed)
                 .arg(m_options.rate)
                 .arg(m_tally.operations)
                 .arg(elapsedMs / 1000.0, 0, 'f', 1)
                 .arg(m_tally.operations * 1000.0 / qMax<qint64>(1, elapsedMs), 0, 'f', 2)
                 .arg(m_tally.refusedStarts);
    QStringList kinds;
    for (int k = 0; k < kOperations; ++k)
        kinds << QStringLiteral("%1 %2/%3 (longest %4 ms)")
                     .arg(QLatin1String(operationName(Operation(k))))
                     .arg(m_tally.successes[k])
                     .arg(m_tally.byOperation[k])
                     .arg(m_tally.longestMs[k]);
    lines << QStringLiteral("  succeeded: ") + kinds.join(QStringLiteral(", "));
    lines << QStringLiteral("  backups: %1 complete, %2 incomplete (%3 items missing in all), %4 failed")
                 .arg(m_tally.successes[int(Operation::Backup)])
                 .arg(m_tally.backupsIncomplete)
                 .arg(m_tally.backupItemsMissing)
                 .arg(m_tally.backupsFailed);
    QStringList causes;
    for (int c = 1; c < kCauses; ++c) {
        if (m_tally.failures[c] > 0)
            causes << QStringLiteral("%1 %2").arg(QLatin1String(causeName(c))).arg(m_tally.failures[c]);
    }
    lines << QStringLiteral("  failures by cause: ") + causes.join(QStringLiteral(", "));
    QStringList faults;
    const auto counts = m_instrument->faultLog().counts();
    for (int k = 0; k < InjectedFault::kKinds; ++k) {
        const quint64 n = counts[std::size_t(k)] - m_faultsBefore[std::size_t(k)];
        if (n > 0)
            faults << QStringLiteral("%1 %2")
                          .arg(QLatin1String(InjectedFault::name(InjectedFault::Kind(k))))
                          .arg(n);
    }
    lines << QStringLiteral("  faults injected: ") + faults.join(QStringLiteral(", "));
    lines << QStringLiteral("  re-plugs recovered: %1 (longest %2 ms to Online)")
                 .arg(m_tally.recoveries)
                 .arg(m_tally.longestRecoveryMs);
    if (measured)
        lines << QStringLiteral("  after warm-up: %1; at the end: %2").arg(start.text(), end.text());
    else
        lines << QStringLiteral("  too short to warm up; at the end: %1").arg(end.text());
    for (const QString &line : qAsConst(lines))
        qInfo().noquote() << line;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT
public:
    explicit TestSoak(const Options &options) : m_options(options) {}

private slots:
    void initTestCase();
    void soak_data();
    void soak();

private:
    Options m_options;
    TestEnvironment m_environment;
};

void TestSoak::initTestCase()
{
    QVERIFY(m_environment.setUp());
}

void TestSoak::soak_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("budgetMs");
    const qint64 longRun = qint64(m_options.minutes * 60000);
    if (m_options.seedGiven || longRun > 0) {
        const quint32 seed =
            m_options.seedGiven ? m_options.seed : quint32(QDateTime::currentMSecsSinceEpoch());
        const qint64 budget = longRun > 0 ? longRun : (m_options.ops >= 0 ? kHangMs * 1000 : kMsPerFixedSeed);
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << budget;
        return;
    }
    for (const quint32 seed : kFixedSeeds)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << qint64(kMsPerFixedSeed);
}

void TestSoak::soak()
{
    QFETCH(quint32, seed);
    QFETCH(qint64, budgetMs);
    QString report;
    SoakRun run(m_options, seed, budgetMs, m_environment.path());
    const bool passed = run.run(&report);
    if (!passed)
        qWarning().noquote() << report;
    QVERIFY2(passed, qPrintable(report.section(QLatin1Char('\n'), 0, 0)));
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    options.program = QString::fromLocal8Bit(argv[0]);
    // The soak's own options; the rest go to Qt Test.
    QStringList rest;
    const QStringList arguments = app.arguments();
    bool ok = true;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString value = arguments.value(i + 1);
        bool valueOk = true;
        if (argument == QLatin1String("--minutes")) {
            options.minutes = value.toDouble(&valueOk);
            ++i;
        } else if (argument == QLatin1String("--seed")) {
            options.seed = value.toUInt(&valueOk);
            options.seedGiven = true;
            ++i;
        } else if (argument == QLatin1String("--from-op")) {
            options.fromOp = value.toLongLong(&valueOk);
            ++i;
        } else if (argument == QLatin1String("--ops")) {
            options.ops = value.toLongLong(&valueOk);
            ++i;
        } else if (argument == QLatin1String("--rate")) {
            options.rate = value.toDouble(&valueOk);
            valueOk = valueOk && options.rate >= 0 && options.rate <= 1;
            ++i;
        } else {
            rest << argument;
        }
        if (!valueOk) {
            qCritical().noquote() << QStringLiteral("%1: cannot use \"%2\"").arg(argument, value);
            ok = false;
        }
    }
    if (!ok)
        return 2;
    // Qt Test ends a test function after five minutes; a long soak needs its time.
    if (options.minutes > 4)
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(options.minutes * 60000) + 600000));
    TestSoak test(options);
    return QTest::qExec(&test, rest);
}

#include "tst_soak.moc"
