#pragma once

#include "cli/RunFolder.h"
#include "instrument/VirtualInstrumentChoice.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>

class ModelMemAPI;

// The model and communication manager the window uses, run for one command on this
// (the application's) thread. Every wait runs the event loop, because the manager finishes
// its work in queued slots there, and every wait has a ceiling.
class InstrumentSession
{
    Q_DECLARE_TR_FUNCTIONS(InstrumentSession)

public:
    InstrumentSession();
    ~InstrumentSession();

    // Creates the driver and the model; the model selects the saved device as the window
    // does at start. False with *error when the driver cannot be made.
    bool open(const VirtualInstrumentChoice &choice, QString *error);
    ModelMemAPI &model() { return *m_model; }

    // Selects the device-list entry named or numbered by device (an exact name first, then an
    // index); an empty one keeps the saved choice. False with *error when there is no such entry.
    bool chooseDevice(const QString &device, QString *error);
    int chosenDevice() const { return m_chosenDevice; }

    // Runs the event loop until done() holds, timeoutMs passed or the user interrupted;
    // returns done().
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    // Waits until the link has settled: online, or a state that waiting will not change soon
    // (offline, unsupported firmware, port failure). A busy or silent instrument is given
    // the whole time, as an unanswered poll may be followed by an answer.
    void waitForLink(int timeoutMs);
    // Waits at most kLinkWaitMs for the link to come online; false with *error saying why not.
    bool waitOnline(QString *error);
    // Waits for the running transfer to end; returns its result code (0 success), or the
    // time-out result when it did not end within the ceiling.
    int waitForTransfer();
    // For a transfer the model was just asked to start: waits for it to end; false with
    // *problem saying why when it did not start or did not end well.
    bool finishTransfer(bool started, QString *problem);
    // Keeps the connection for the given time, polls and all.
    void hold(int seconds);

    // Why the link is not online, in the program's words where it has them.
    QString linkProblem();
    // The text for a transfer's result code (a plain sentence where the program shows none),
    // followed by what the link saw where it knows.
    QString transferProblem(int result);

    static constexpr int kLinkWaitMs = 3000;
    // The manager's watchdogs end a silent transfer within seconds; this only bounds an
    // instrument that keeps sending.
    static constexpr int kTransferCeilingMs = 5 * 60 * 1000;
    static constexpr int kProgressAfterMs = 1000;

private:
    RunFolder m_runtime;
    std::unique_ptr<ModelMemAPI> m_model;
    int m_chosenDevice = 0;
};
