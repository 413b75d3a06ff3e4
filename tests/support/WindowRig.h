#pragma once

#include "app/ConnectionStateWidget.h"
#include "instrument/VirtualInstrumentContent.h"
#include "model/ModelMemAPIAssistant.h"

#include <QList>
#include <QTest>
#include <QWidget>

#include <memory>

class MainTabView;
class ModelEditor;
class ModelMemAPI;
class PerformanceRecallView;
class SettingsView;
class SongImportView;
class VirtualInstrument;

// How long a test waits for the link before it fails.
constexpr int kWaitMs = 10000;

// The window's editor over a model talking to a virtual instrument, as the program runs it.
struct WindowRig
{
    // Counts what views hear beyond what the pages show.
    class Recorder : public ModelMemAPIAssistant
    {
    public:
        QList<int> states;
        int selections = 0;
        void communicationStateChanged(int state) override { states << state; }
        void deviceSelected() override { ++selections; }
    };

    VirtualInstrument *instrument = nullptr;
    std::unique_ptr<ModelMemAPI> model;
    std::unique_ptr<QWidget> window;
    ModelEditor *editor = nullptr;
    Recorder recorder;

    explicit WindowRig(const VirtualInstrumentContent &content = VirtualInstrumentContent::builtIn(),
                       bool withDriver = true);
    ~WindowRig();
    WindowRig(const WindowRig &) = delete;
    WindowRig &operator=(const WindowRig &) = delete;

    MainTabView *tabs() const;
    PerformanceRecallView *recall() const;
    SongImportView *songs() const;
    SettingsView *setup() const;
    int connection() const;
    int state() const;
};

// What the rig's instrument holds.
StoredSong song(quint16 number, quint32 date, const QByteArray &name, const QByteArray &data);
// The data of a short song of one track, as the instrument stores it.
QByteArray smallSongData(const QByteArray &name);
// The built-in content with these songs instead of the demo songs.
VirtualInstrumentContent contentWith(const QVector<StoredSong> &songs);

// Values set on the link's threads are stored at once and announced to views a moment later;
// the indicator shows what the views have heard.
#define WAIT_ONLINE(rig) QTRY_COMPARE_WITH_TIMEOUT((rig).editor->connectionStateWidget()->state(), 2, kWaitMs)
#define WAIT_IDLE(rig) QTRY_COMPARE_WITH_TIMEOUT((rig).state(), 0, kWaitMs)
