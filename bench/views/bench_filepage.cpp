// The file page on a big folder: 10,000 files, of which 100 are library files, offscreen.
//
// BM_OpenLoadTab: from clicking the "Load" tab to the first paint of the page with its tree
// (the window built, the page never shown before: its widgets and tree are made as it first
// shows). Counters: first_paint_ms; rows_ready_ms, until
// the tree holds the folder's 100 library files (the model lists the folder on its own
// thread meanwhile).
// BM_SpellingWalk: the on-disk spelling of a file in that folder, which lists the folder on
// the GUI thread after every load and save.

#include "app/ImageResources.h"
#include "app/MainTabView.h"
#include "app/MainWindow.h"
#include "app/ModelEditor.h"
#include "model/ModelMemAPI.h"
#include "views/FileSystemModel.h"
#include "views/FileTreeView.h"
#include "views/FileView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace {

QTemporaryDir *bigFolder()
{
    static QTemporaryDir *folder = [] {
        auto *dir = new QTemporaryDir();
        for (int i = 0; i < 10000; ++i) {
            const QString name = i % 100 == 0 ? QStringLiteral("Performance %1.QLB").arg(i)
                                              : QStringLiteral("take %1.wav").arg(i);
            QFile file(dir->filePath(name));
            file.open(QIODevice::WriteOnly);
        }
        return dir;
    }();
    return folder;
}

void BM_OpenLoadTab(benchmark::State &state)
{
    const QString folder = bigFolder()->path();
    double paintTotal = 0;
    double rowsTotal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QSettings(QStringLiteral("Korvel"), QStringLiteral("Quorvane"))
            .setValue(QStringLiteral("WorkingDirectory"), folder);
        ModelMemAPI model;
        model.completeRegistration();
        MainWindow window(&model);
        window.show();
        QCoreApplication::processEvents();
        MainTabView *tabs = window.editor()->tabView();
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        tabs->selectPage(3);
        window.repaint(); // the first paint, tree included
        const double paintMs = timer.nsecsElapsed() / 1e6;
        FileTreeView *tree = tabs->fileView()->treeView();
        while (tree->fileSystemModel()->rowCount(tree->fileSystemModel()->index(folder)) < 100 &&
               timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double rowsMs = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime(paintMs / 1000.0);
        paintTotal += paintMs;
        rowsTotal += rowsMs;
    }
    state.counters["first_paint_ms"] = paintTotal / double(state.iterations());
    state.counters["rows_ready_ms"] = rowsTotal / double(state.iterations());
}

void BM_SpellingWalk(benchmark::State &state)
{
    const QString file = bigFolder()->filePath(QStringLiteral("Performance 5000.QLB"));
    for (auto _ : state)
        benchmark::DoNotOptimize(FileView::onDiskSpelling(file));
}

} // namespace

BENCHMARK(BM_OpenLoadTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SpellingWalk)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QApplication app(argc, argv);
    QSettings(QStringLiteral("Korvel"), QStringLiteral("Quorvane")).clear();
    QSettings(QStringLiteral("Korvel"), QStringLiteral("Quorvane"))
        .setValue(QStringLiteral("AutomaticSendReceiveState"), 0);
    ImageResources::registerImages();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ImageResources::unregisterImages();
    delete bigFolder();
    return 0;
}
