/*
 * Builds the program's main editor inside a plain window over a model for widget tests, optionally
 * backed by a virtual instrument driver, and supplies helpers that make the instrument's stored
 * songs. The rig's members are public, so tests reach the model, window and instrument directly.
 */
#include "tests/support/WindowRig.h"

#include "app/MainTabView.h"
#include "app/ModelEditor.h"
#include "instrument/SongDataWriter.h"
#include "instrument/VirtualInstrumentDriver.h"
#include "model/ModelMemAPI.h"

#include <QApplication>

WindowRig::WindowRig(const VirtualInstrumentContent &content, bool withDriver)
{
    // Stays null without a driver, so the model is then built with no link to any instrument.
    std::unique_ptr<IUsbBulkDriver> driver;
    if (withDriver) {
        auto virtualDriver = std::make_unique<VirtualInstrumentDriver>(content);
        // Taken before the driver moves into the model. The instrument stays reachable while the
        // model owns the driver.
        instrument = &virtualDriver->instrument();
        driver = std::move(virtualDriver);
    }
    model = std::make_unique<ModelMemAPI>(std::move(driver));
    model->completeRegistration();
    model->addAssistant(&recorder);
    window = std::make_unique<QWidget>();
    window->resize(640, 480);
    editor = new ModelEditor(nullptr, model.get());
    // Parented to the window, which from then on owns and deletes the editor.
    editor->setParent(window.get());
    window->show();
    QApplication::setActiveWindow(window.get());
}

WindowRig::~WindowRig()
{
    // The recorder is declared last, so it is destroyed before the model. Deleting the window and
    // editor first, then unregistering the recorder, keeps the model from holding a destroyed
    // assistant.
    window.reset();
    model->removeAssistant(&recorder);
}

MainTabView *WindowRig::tabs() const
{
    return editor->tabView();
}

PerformanceRecallView *WindowRig::recall() const
{
    return tabs()->recallView();
}

SongImportView *WindowRig::songs() const
{
    return tabs()->songImportView();
}

SettingsView *WindowRig::setup() const
{
    return tabs()->settingsView();
}

int WindowRig::connection() const
{
    return model->connectionState();
}

int WindowRig::state() const
{
    return model->communicationState();
}

StoredSong song(quint16 number, quint32 date, const QByteArray &name, const QByteArray &data)
{
    StoredSong s;
    s.number = number;
    s.date = date;
    s.name = name;
    s.data = data;
    return s;
}

QByteArray smallSongData(const QByteArray &name)
{
    SongDataWriter writer(name, 480);
    const int track = writer.addTrack("Piano", 0);
    writer.tempo(track, 0, 500000);
    // Eight notes, one every 480 ticks, with pitches 60 through 67, velocity 100 and length 400:
    // note 3 starts at tick 1440 with pitch 63.
    for (int i = 0; i < 8; ++i)
        writer.note(track, quint32(i * 480), quint8(60 + i), 100, 400);
    return writer.block();
}

VirtualInstrumentContent contentWith(const QVector<StoredSong> &songs)
{
    VirtualInstrumentContent content = VirtualInstrumentContent::builtIn();
    content.songs = songs;
    return content;
}
