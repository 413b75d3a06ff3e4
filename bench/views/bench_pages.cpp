// The pages' speed, offscreen over the virtual instrument at its default rate.
//
// BM_SongFileReady: from the press on a tile to "song file ready" (the song received and
// converted into a Standard MIDI File), for the largest demo song and for a song of 16 tracks
// and 20,000 events. Counters: ready_ms; link_ms, the song's bytes on the wire at the
// instrument's rate; convert_ms, the conversion alone; over_pct, how much ready_ms exceeds
// link_ms + convert_ms.
// BM_TabSwitch: showing each of the five tabs in turn and painting the whole window, per switch.
// BM_TileRefresh128: 128 tiles taking new names from the model's list (its order reversed),
// and the list painted.

#include "app/ConnectionStateWidget.h"
#include "app/ImageResources.h"
#include "app/MainTabView.h"
#include "app/MainWindow.h"
#include "app/ModelEditor.h"
#include "instrument/DemoSongs.h"
#include "instrument/SongDataWriter.h"
#include "instrument/VirtualInstrument.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/ModelMemAPI.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/InstrumentProtocol.h"
#include "songsmf/SongList.h"
#include "songsmf/SongSmfConverter.h"
#include "views/SongImportView.h"
#include "views/SongItemListView.h"
#include "views/SongItemWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

constexpr int kTimeoutMs = 60000;

template <typename Done> bool pumpUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

QByteArray bigSong()
{
    SongDataWriter writer("Big", 480);
    for (int t = 0; t < 16; ++t) {
        const int track = writer.addTrack("Track " + QByteArray::number(t), quint8(t));
        for (int i = 0; i < 1250; ++i)
            writer.note(track, quint32(i * 120), quint8(36 + (i + t) % 60), quint8(40 + i % 80), 100);
    }
    return writer.block();
}

StoredSong largestDemoSong()
{
    StoredSong largest;
    for (const StoredSong &song : demoSongs())
        if (song.data.size() > largest.data.size())
            largest = song;
    return largest;
}

struct Window
{
    std::unique_ptr<ModelMemAPI> model;
    std::unique_ptr<MainWindow> window;
    VirtualInstrumentContent content;
    VirtualInstrument *instrument = nullptr;

    explicit Window(const QVector<StoredSong> &songs)
    {
        content = VirtualInstrumentContent::builtIn();
        content.songs = songs;
        auto driver = std::make_unique<VirtualInstrumentDriver>(content);
        instrument = &driver->instrument();
        model = std::make_unique<ModelMemAPI>(std::move(driver));
        model->completeRegistration();
        window = std::make_unique<MainWindow>(model.get());
        window->show();
    }
    SongImportView *songs() const { return window->editor()->tabView()->songImportView(); }
    bool online() const { return window->editor()->connectionStateWidget()->state() == 2; }
};

void BM_SongFileReady(benchmark::State &state)
{
    const StoredSong song = state.range(0) == 0 ? largestDemoSong() : StoredSong{1, 1, "Big", bigSong()};
    Window w({song});
    if (!pumpUntil([&] { return w.online(); })) {
        state.SkipWithError("the instrument did not come online");
        return;
    }
    w.window->editor()->tabView()->selectPage(1);
    SongImportView *page = w.songs();
    if (!pumpUntil([&] { return page->tile(0)->isVisible() && w.model->communicationState() == 0; })) {
        state.SkipWithError("no song list");
        return;
    }
    const QByteArray wire = InstrumentMessages::songDumps(songDataAddress(quint8(song.number)), song.data,
                                                          w.content.config.songBlockBytes)
                                .join();
    const double linkMs = 1000.0 * wire.size() / double(w.content.config.rate);

    QTemporaryDir scratch;
    QElapsedTimer convertTimer;
    convertTimer.start();
    SongSmfConverter::convert(song.data.constData(), song.data.size(),
                              scratch.filePath(QStringLiteral("x.mid")));
    const double convertMs = convertTimer.nsecsElapsed() / 1e6;

    double readyTotal = 0;
    const QPoint at = page->tile(0)->mapTo(page, QPoint(30, 20));
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, at, page->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        const auto start = std::chrono::steady_clock::now();
        QApplication::sendEvent(page, &press);
        const bool ready = pumpUntil([&] { return page->isSongFileReady(); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QMouseEvent release(QEvent::MouseButtonRelease, at, page->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page, &release);
        if (!ready) {
            state.SkipWithError("the song did not arrive");
            return;
        }
        pumpUntil([&] { return w.model->communicationState() == 0; });
        state.SetIterationTime(seconds);
        readyTotal += seconds * 1000.0;
    }
    const double readyMs = readyTotal / double(state.iterations());
    state.counters["ready_ms"] = readyMs;
    state.counters["link_ms"] = linkMs;
    state.counters["convert_ms"] = convertMs;
    state.counters["over_pct"] = 100.0 * (readyMs - (linkMs + convertMs)) / (linkMs + convertMs);
    state.counters["wire_bytes"] = wire.size();
}

void BM_TabSwitch(benchmark::State &state)
{
    Window w(demoSongs());
    pumpUntil([&] { return w.online(); });
    MainTabView *tabs = w.window->editor()->tabView();
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 1) % MainTabView::kTabCount;
        tabs->selectPage(tab);
        benchmark::DoNotOptimize(w.window->grab());
    }
}

void BM_TileRefresh128(benchmark::State &state)
{
    QVector<StoredSong> songs;
    for (int i = 0; i < 128; ++i)
        songs << StoredSong{quint16(i), quint32(i), "Song number " + QByteArray::number(i), QByteArray()};
    Window w(songs);
    pumpUntil([&] { return w.online(); });
    w.window->editor()->tabView()->selectPage(1);
    SongImportView *page = w.songs();
    if (!pumpUntil([&] { return w.model->songList().size() == 128 && w.model->communicationState() == 0; })) {
        state.SkipWithError("no song list");
        return;
    }
    // Every tile changes: the order flips between name ascending and descending.
    int mode = 0;
    for (auto _ : state) {
        mode ^= 1;
        w.model->setSortMode(mode);
        page->refreshTiles();
        benchmark::DoNotOptimize(page->listView()->grab());
    }
}

// A library save and load with Auto Sync on, as the file page runs them: the save first
// fetches the instrument's performance, the load sends the file's. Arg 1: the instrument
// falls silent after the performance header (lose-message), the longest wait.
void BM_AutoSyncWaits(benchmark::State &state)
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    Window w(demoSongs());
    if (!pumpUntil([&] { return w.online(); })) {
        state.SkipWithError("the instrument did not come online");
        return;
    }
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("Auto.QLB"));
    w.model->setIntCurrent(kAutomaticSendReceive, 0);
    w.model->saveLibrary(path);
    double saveTotal = 0;
    double loadTotal = 0;
    for (auto _ : state) {
        w.model->setIntCurrent(kAutomaticSendReceive, 1);
        pumpUntil([&] { return w.model->communicationState() == 0 && w.online(); });
        if (state.range(0) == 1)
            w.instrument->loseMessageFromNow(2); // the first data block after the header
        QElapsedTimer timer;
        timer.start();
        w.model->saveLibrary(path);
        saveTotal += timer.nsecsElapsed() / 1e6;
        pumpUntil([&] { return w.model->communicationState() == 0 && w.online(); });
        w.model->setIntCurrent(kAutomaticSendReceive, 1);
        timer.restart();
        w.model->loadLibrary(path);
        loadTotal += timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        pumpUntil([&] { return w.model->communicationState() == 0 && w.online(); });
    }
    state.counters["save_wait_ms"] = saveTotal / double(state.iterations());
    state.counters["load_wait_ms"] = loadTotal / double(state.iterations());
}

} // namespace

BENCHMARK(BM_AutoSyncWaits)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SongFileReady)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TabSwitch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileRefresh128)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    // Settings of Qt's test area, left by other runs: the instrument is chosen by default.
    QSettings(QStringLiteral("Korvel"), QStringLiteral("Quorvane")).clear();
    ImageResources::registerImages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ImageResources::unregisterImages();
    return 0;
}
