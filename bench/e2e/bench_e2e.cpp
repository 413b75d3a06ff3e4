// Receiving a performance through the whole stack: the model and its communication manager,
// the USB link with its threads and rings, parser and analyser, and the virtual instrument
// delivering in 64-byte packets. Paced at the instrument's default rate, the transfer should
// take the link time (bytes / rate) and little CPU; unpaced, it shows the stack's own speed.
//
// Counters: link_ms (bytes / rate), transfer_ms, over_link_pct (transfer time above link time),
// cpu_pct (process CPU time, all threads, as a share of the transfer time), cpu_own_pct (the
// program's own threads: all but the virtual instrument's, whose names start with "virtual-")
// and cpu_instrument_pct (the virtual instrument's, which a user of the real one does not run),
// MBps, and lost_bytes (bytes of the received performance missing against what the instrument
// sent, over the transfers that succeeded) and failed (transfers that ended in an error).

#include "instrument/DemoPerformance.h"
#include "instrument/DemoSongs.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/InstrumentBackup.h"
#include "model/ModelMemAPI.h"
#include "model/ModelMemAPIAssistant.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/InstrumentProtocol.h"
#include "protocol/ModelCommunicationManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// 2,000 bulk dumps: header, 1,998 data blocks (the name block first), footer.
// About 320 KB, close to the most a performance may hold (what one send can carry back).
constexpr int kDataBlocks = 1500;
constexpr int kBytesPerBlock = 200;
constexpr int kTimeoutMs = 60000;

// CPU seconds of each live thread of this process, by thread id, with its name.
struct ThreadTimes
{
    QHash<QString, double> seconds; // by thread id
    QHash<QString, QString> names;
};

ThreadTimes threadTimes()
{
    ThreadTimes times;
    const QStringList tids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids) {
        // The time on a CPU, in nanoseconds: finer than the clock ticks of "stat".
        QFile schedstat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!schedstat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        times.seconds.insert(tid, schedstat.readAll().split(' ').value(0).toDouble() / 1e9);
        times.names.insert(tid, QString::fromLocal8Bit(comm.readAll().trimmed()));
    }
    return times;
}

// CPU seconds spent between two readings, by the program's own threads and by the virtual
// instrument's.
void splitCpu(const ThreadTimes &before, const ThreadTimes &after, double *own, double *instrument)
{
    for (auto it = after.seconds.cbegin(); it != after.seconds.cend(); ++it) {
        const double spent = it.value() - before.seconds.value(it.key(), 0.0);
        if (after.names.value(it.key()).startsWith(QLatin1String("virtual-")))
            *instrument += spent;
        else
            *own += spent;
    }
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Quits the loop as soon as the model announces a change that satisfies done().
class Waiter : public ModelMemAPIAssistant
{
public:
    explicit Waiter(ModelMemAPI *model) : ModelMemAPIAssistant(model) { model->addAssistant(this); }
    ~Waiter() { model()->removeAssistant(this); }

    bool wait(const std::function<bool()> &done, int timeoutMs)
    {
        if (done())
            return true;
        QEventLoop loop;
        m_check = [&] {
            if (done())
                loop.quit();
        };
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_check = nullptr;
        return done();
    }

    void connectionStateChanged(int) override { check(); }
    void communicationStateChanged(int) override { check(); }

private:
    void check()
    {
        if (m_check)
            m_check();
    }
    std::function<void()> m_check;
};

// What the bytes take on a link paced at rate, and how much longer the measured time was.
void setLinkCounters(benchmark::State &state, qint64 bytes, qint64 rate, double measuredMs)
{
    if (rate <= 0)
        return;
    const double linkMs = double(bytes) * 1000 / double(rate);
    state.counters["link_ms"] = linkMs;
    state.counters["over_link_pct"] = 100 * (measuredMs - linkMs) / linkMs;
}

void receivePerformance(benchmark::State &state, qint64 rate)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));

    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.performance = buildPerformance("Benchmark", kDataBlocks, kBytesPerBlock);
    content.config.rate = rate;
    const qint64 bytes = content.performance.size();

    ModelMemAPI model(std::make_unique<VirtualInstrumentDriver>(content));
    model.completeRegistration();
    // Whatever device the (test mode) settings remember, the virtual instrument is the one.
    const int device = model.deviceNames().indexOf(content.config.name);
    if (model.currentDeviceIndex() != device)
        model.selectDevice(device);
    Waiter waiter(&model);
    if (!waiter.wait([&] { return model.connectionState() == kOnline; }, 3000)) {
        state.SkipWithError(
            QStringLiteral("the virtual instrument did not come online (connection %1, status %2)")
                .arg(model.connectionState())
                .arg(model.statusMessageResult(), 0, 16)
                .toLatin1()
                .constData());
        return;
    }

    double transferSeconds = 0;
    double cpuSeconds = 0;
    double ownSeconds = 0;
    double instrumentSeconds = 0;
    qint64 lostBytes = 0;
    int failed = 0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const ThreadTimes threadsBefore = threadTimes();
        const auto start = std::chrono::steady_clock::now();
        if (!model.manager()->requestPerformance()) {
            state.SkipWithError("request refused");
            return;
        }
        const bool ended = waiter.wait([&] { return model.communicationState() == 0; }, kTimeoutMs);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = processCpuSeconds() - cpuBefore;
        splitCpu(threadsBefore, threadTimes(), &ownSeconds, &instrumentSeconds);
        state.SetIterationTime(elapsed);
        transferSeconds += elapsed;
        cpuSeconds += cpu;
        if (!ended || model.getIntCurrent(kCommunicationResult) != 0) {
            // A damaged or missing message fails the transfer; the link recovers for the next.
            ++failed;
            waiter.wait([&] { return model.connectionState() == kOnline; }, 3000);
        } else {
            lostBytes += bytes - model.getStrCurrent(kPerformanceEditBufferData).size();
        }
    }

    const double iterations = double(state.iterations());
    const double transferMs = transferSeconds * 1000 / iterations;
    state.counters["bytes"] = double(bytes);
    state.counters["transfer_ms"] = transferMs;
    state.counters["cpu_pct"] = 100 * cpuSeconds / transferSeconds;
    state.counters["cpu_own_pct"] = 100 * ownSeconds / transferSeconds;
    state.counters["cpu_instrument_pct"] = 100 * instrumentSeconds / transferSeconds;
    state.counters["MBps"] = double(bytes) * iterations / transferSeconds / 1e6;
    state.counters["lost_bytes"] = double(lostBytes);
    state.counters["failed"] = failed;
    setLinkCounters(state, bytes, rate, transferMs);
    state.SetBytesProcessed(qint64(bytes * iterations));
}

void BM_ReceivePerformancePaced(benchmark::State &state)
{
    receivePerformance(state, VirtualInstrumentConfig().rate);
}
BENCHMARK(BM_ReceivePerformancePaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReceivePerformanceUnpaced(benchmark::State &state)
{
    receivePerformance(state, 0);
}
BENCHMARK(BM_ReceivePerformanceUnpaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// A backup of forty songs at the instrument's default rate, against the link time of what it
// receives: the performance twice, the song list and every song, as the instrument sends them.
// Counters: link_ms, backup_ms, over_link_pct (the goal: at most 5), failed.
void backupFortySongs(benchmark::State &state, qint64 rate)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.songs = manyDemoSongs(40);
    content.config.rate = rate;

    // What the backup receives, measured on an instrument of its own.
    VirtualInstrument sizer(content);
    const auto answerBytes = [&sizer](const InstrumentAddress &address) {
        qint64 bytes = 0;
        for (const QByteArray &message : sizer.answer(InstrumentMessages::dumpRequest(address)))
            bytes += message.size();
        return bytes;
    };
    qint64 bytes = 2 * answerBytes(kPerformanceHeaderAddress) + answerBytes(kSongListAddress);
    for (const StoredSong &song : content.songs)
        bytes += answerBytes(songDataAddress(quint8(song.number)));

    ModelMemAPI model(std::make_unique<VirtualInstrumentDriver>(content));
    model.completeRegistration();
    const int device = model.deviceNames().indexOf(content.config.name);
    if (model.currentDeviceIndex() != device)
        model.selectDevice(device);
    Waiter waiter(&model);
    if (!waiter.wait([&] { return model.connectionState() == kOnline; }, 3000)) {
        state.SkipWithError("the virtual instrument did not come online");
        return;
    }
    model.setIntCurrent(kAutomaticSendReceive, 0);

    double backupSeconds = 0;
    int failed = 0;
    for (auto _ : state) {
        QTemporaryDir target;
        InstrumentBackup backup(&model);
        QEventLoop loop;
        InstrumentBackup::Outcome outcome = InstrumentBackup::Failed;
        QObject::connect(&backup, &InstrumentBackup::finished, &loop, [&](InstrumentBackup::Outcome result) {
            outcome = result;
            loop.quit();
        });
        const auto start = std::chrono::steady_clock::now();
        if (!backup.start(target.path())) {
            state.SkipWithError(backup.errorString().toLocal8Bit().constData());
            return;
        }
        loop.exec();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        backupSeconds += elapsed;
        if (outcome != InstrumentBackup::Complete)
            ++failed;
        waiter.wait([&] { return model.connectionState() == kOnline; }, 3000);
    }
    const double backupMs = backupSeconds * 1000 / double(state.iterations());
    state.counters["bytes"] = double(bytes);
    state.counters["backup_ms"] = backupMs;
    state.counters["failed"] = failed;
    setLinkCounters(state, bytes, rate, backupMs);
}

void BM_BackupFortySongsPaced(benchmark::State &state)
{
    backupFortySongs(state, VirtualInstrumentConfig().rate);
}
BENCHMARK(BM_BackupFortySongsPaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same unpaced: what the stack, the files and the round trips cost on their own.
void BM_BackupFortySongsUnpaced(benchmark::State &state)
{
    backupFortySongs(state, 0);
}
BENCHMARK(BM_BackupFortySongsUnpaced)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The manager finishes transfers in slots queued to the application's thread.
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
