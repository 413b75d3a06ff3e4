#include "cli/InstrumentSession.h"

#include "cli/Console.h"
#include "cli/Interruption.h"
#include "desktop/ProgramIdentity.h"
#include "drivers/UsbDriverFactory.h"
#include "model/CommunicationState.h"
#include "model/ExportFolder.h"
#include "model/ModelMemAPI.h"
#include "model/ModelMemAPIAssistant.h"
#include "model/ParamIds.h"
#include "model/ResultCodes.h"
#include "protocol/ModelCommunicationManager.h"
#include "usb/IUsbBulkDriver.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <climits>
#include <unistd.h>

namespace {

// Values written on worker threads are stored silently; this catches them between
// notifications.
constexpr int kRecheckMs = 20;

// Hears every change the model announces and lets the waiting loop look again at once.
class ChangeListener : public ModelMemAPIAssistant
{
public:
    ChangeListener(ModelMemAPI *model, std::function<void()> changed)
        : ModelMemAPIAssistant(model), m_changed(std::move(changed))
    {
        model->addAssistant(this);
    }
    ~ChangeListener() { model()->removeAssistant(this); }

    void connectionStateChanged(int) override { m_changed(); }
    void communicationStateChanged(int) override { m_changed(); }
    void communicationResultChanged(int) override { m_changed(); }
    void statusMessageResultChanged(int) override { m_changed(); }
    void firmwareVersionChanged(const QString &) override { m_changed(); }

private:
    std::function<void()> m_changed;
};

} // namespace

InstrumentSession::InstrumentSession() = default;

InstrumentSession::~InstrumentSession()
{
    // The model stops the link and its threads before the folder it exports into goes.
    m_model.reset();
}

bool InstrumentSession::open(const VirtualInstrumentChoice &choice, QString *error)
{
    // Songs are exported into a folder private to this run and copied out from there, so the
    // window's lasting folder gets none of a command's files.
    if (!m_runtime.isValid()) {
        *error = tr("Cannot create a temporary folder.");
        return false;
    }

    std::unique_ptr<IUsbBulkDriver> driver = createUsbDriver(choice, error);
    if (!driver)
        return false;
    // The saved settings are the window's: a command starts from them, and whatever it
    // changes (the device, Auto Sync) stays with this run, however the run ends.
    m_model = std::make_unique<ModelMemAPI>(std::move(driver),
                                            ExportFolder(m_runtime.path(), ProgramIdentity::folderLevels()),
                                            ModelMemAPI::SettingsAccess::ReadOnly);
    m_model->completeRegistration();
    m_chosenDevice = m_model->currentDeviceIndex();
    return true;
}

bool InstrumentSession::chooseDevice(const QString &device, QString *error)
{
    if (device.isEmpty())
        return true;
    const QStringList names = m_model->deviceNames();
    int index = names.indexOf(device);
    if (index < 0) {
        bool isNumber = false;
        const int number = device.toInt(&isNumber, 10);
        if (isNumber && number >= 0 && number < names.size())
            index = number;
    }
    if (index < 0) {
        *error = tr("There is no device \"%1\"; see the devices command.").arg(device);
        return false;
    }
    m_chosenDevice = index;
    if (m_model->currentDeviceIndex() != index)
        m_model->selectDevice(index);
    return true;
}

bool InstrumentSession::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done() || Interruption::requested())
        return done();
    QEventLoop loop;
    const auto check = [&] {
        if (done() || Interruption::requested())
            loop.quit();
    };
    ChangeListener listener(m_model.get(), check);
    QTimer recheck;
    QObject::connect(&recheck, &QTimer::timeout, &loop, check);
    recheck.start(kRecheckMs);
    QTimer::singleShot(timeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void InstrumentSession::waitForLink(int timeoutMs)
{
    ModelMemAPI &model = *m_model;
    const int chosen = m_chosenDevice;
    waitUntil(
        [&model, chosen] {
            if (model.connectionState() == kOnline || !model.connectionClosedCause().isEmpty())
                return true;
            // An instrument that goes away leaves no entry chosen at once; the link says why a
            // moment later.
            if (model.currentDeviceIndex() < 1 && chosen < 1)
                return true;
            const int status = model.statusMessageResult();
            return status == kStatusUnsupported || status == kStatusPortFailed;
        },
        timeoutMs);
}

bool InstrumentSession::waitOnline(QString *error)
{
    waitForLink(kLinkWaitMs);
    if (m_model->connectionState() == kOnline)
        return true;
    *error = linkProblem();
    return false;
}

QString InstrumentSession::linkProblem()
{
    return m_model->linkProblem();
}

bool InstrumentSession::finishTransfer(bool started, QString *problem)
{
    if (!started) {
        *problem = linkProblem();
        return false;
    }
    const int result = waitForTransfer();
    if (result != 0) {
        *problem = transferProblem(result);
        return false;
    }
    return true;
}

int InstrumentSession::waitForTransfer()
{
    ModelMemAPI &model = *m_model;
    // On a terminal, a transfer that takes longer than a second shows what has arrived; the
    // line is erased when it ends. Nothing when standard error is a file or a pipe.
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    QElapsedTimer elapsed;
    elapsed.start();
    bool shown = false;
    qint64 lastShown = 0;
    const auto done = [&] {
        const bool idle = model.communicationState() == kCommunicationIdle;
        const qint64 now = elapsed.elapsed();
        if (terminal && !idle && now > kProgressAfterMs && now - lastShown >= 200 && model.manager()) {
            lastShown = now;
            const qint64 bytes = model.manager()->receivedBytes();
            if (bytes > 0) {
                Console::progress(tr("Received %n bytes", nullptr, int(qMin<qint64>(bytes, INT_MAX))));
                shown = true;
            }
        }
        return idle;
    };
    const bool ended = waitUntil(done, kTransferCeilingMs);
    if (shown)
        Console::progress(QString());
    if (!ended)
        return kResultFailed;
    return model.getIntCurrent(kCommunicationResult);
}

QString InstrumentSession::transferProblem(int result)
{
    return m_model->transferProblem(result);
}

void InstrumentSession::hold(int seconds)
{
    if (seconds > 0)
        waitUntil([] { return false; }, seconds * 1000);
}
