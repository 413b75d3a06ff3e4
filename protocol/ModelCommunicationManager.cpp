/*
 * Runs every exchange with the instrument for the model: it opens the chosen port, polls the
 * firmware version and then the status, and carries one transfer at a time (receiving a
 * performance, the song list or a song, or sending a performance) from request to result. Incoming
 * bytes are cut into messages by the parser, classified by the analyser, and matched against
 * m_pendingRequests, the answers the current transfer still awaits. Two watchdog threads end
 * transfers that fall silent, and the polls' time-outs mark a silent link as not ready. Work done
 * off the GUI thread reaches the model's announcements through queued signals tagged with
 * m_transferId or m_sessionId, so that notifications for an earlier transfer or device choice are
 * dropped. One recursive lock guards the shared state, because the outcome handlers call one
 * another while holding it.
 */
#include "protocol/ModelCommunicationManager.h"

#include "model/CommunicationState.h"
#include "model/ModelMemAPI.h"
#include "model/ModelParameters.h"
#include "model/ResultCodes.h"
#include "protocol/AnalysisResult.h"
#include "protocol/InstrumentMessages.h"
#include "protocol/ModelMidiDataAnalyzer.h"
#include "protocol/ModelMidiParser.h"
#include "protocol/ModelRegularlyRequest.h"
#include "protocol/ModelTimerThread.h"
#include "protocol/PerformanceBulkPreparation.h"
#include "usb/BulkLibTransfer.h"
#include "usb/IUsbBulkDriver.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Value stored per awaited answer in m_pendingRequests: an intermediate answer may come before the
// final one, and the final answer must be the last one left.
enum PendingStep { kIntermediate = 1, kFinal = 2 };

// Protocol versions keep the major number in the top byte and the minor in the next one;
// 0x01020000 gives major 1 here and minor 2 in protocolMinor.
int protocolMajor(quint32 version)
{
    return int(version >> 24);
}

int protocolMinor(quint32 version)
{
    return int((version >> 16) & 0xFF);
}

// Builds a repeating request that sends `request` through `transfer` at the normal poll interval,
// labelled with `name`.
std::unique_ptr<ModelRegularlyRequest> makePoll(BulkLibTransfer *transfer, const QByteArray &request,
                                                const QString &name)
{
    return std::make_unique<ModelRegularlyRequest>(
        transfer, reinterpret_cast<const quint8 *>(request.constData()), request.size(),
        ModelCommunicationManager::kPollIntervalMs, name);
}

} // namespace

ModelCommunicationManager::ModelCommunicationManager(ModelMemAPI *model,
                                                     std::unique_ptr<IUsbBulkDriver> driver)
    : m_model(model)
{
    // Starts from the model's initial value; selectDevice sets it to 0 and takeFirmwareVersion to
    // the instrument's own, and isCompatibleProtocolVersionWithDevice refuses everything while it
    // is 0.
    m_deviceProtocolVersion = m_model->getIntInit(kProtocolVersion);
    // These signals are emitted on whichever thread saw bytes or a device change; connected on
    // this object, they are queued to its thread when emitted from another one, which is where the
    // deliver* filters and the model's announcements run.
    connect(this, &ModelCommunicationManager::errorNotification, this,
            &ModelCommunicationManager::deliverError);
    connect(this, &ModelCommunicationManager::successNotification, this,
            &ModelCommunicationManager::deliverSuccess);
    connect(this, &ModelCommunicationManager::deviceStateChangedNotification, this,
            &ModelCommunicationManager::receivedDeviceStateChangedEvent);
    m_parser = std::make_unique<ModelMidiParser>();
    m_analyser = std::make_unique<ModelMidiDataAnalyzer>();
    // Only the one vendor and product pair from the protocol header is offered to the USB link.
    m_transfer = std::make_unique<BulkLibTransfer>(QList<quint32>{kSupportedDeviceId}, std::move(driver));
    m_transfer->addListener(this);

    // selectDevice enables the firmware poll once a port opens; the status poll is enabled only
    // after the firmware version and protocol have been found to fit (takeFirmwareVersion,
    // updateConnectionState).
    m_statusPoll = makePoll(m_transfer.get(), InstrumentMessages::parameterRequest(kStatusAddress),
                            QStringLiteral("poll-status"));
    connect(m_statusPoll.get(), &ModelRegularlyRequest::timeOut, this,
            &ModelCommunicationManager::statusTimeout);
    m_firmwarePoll = makePoll(m_transfer.get(), InstrumentMessages::dumpRequest(kFirmwareVersionAddress),
                              QStringLiteral("poll-firmware"));
    connect(m_firmwarePoll.get(), &ModelRegularlyRequest::timeOut, this,
            &ModelCommunicationManager::firmwareVersionTimeout);

    // The receive timer bounds the wait for each answer or further block, the send timer the wait
    // for the write acknowledgement; both end in watchdogTimeout.
    m_receiveTimer = std::make_unique<ModelTimerThread>(kReceiveTimeoutMs, QStringLiteral("watch-receive"));
    m_sendTimer = std::make_unique<ModelTimerThread>(kSendTimeoutMs, QStringLiteral("watch-send"));
    for (ModelTimerThread *timer : {m_receiveTimer.get(), m_sendTimer.get()}) {
        // The GUI thread's part of a time-out is queued by the call-back, with the transfer
        // it belongs to.
        timer->setCallback(&ModelCommunicationManager::watchdogCallback, this);
    }
}

ModelCommunicationManager::~ModelCommunicationManager()
{
    // Waits for a delivery in progress; no incoming bytes reach this object afterwards.
    m_transfer->removeListener(this);
    // The threads are joined without the lock: a timer firing now runs communicationTimeout,
    // which takes it.
    m_sendTimer.reset();
    m_receiveTimer.reset();
    m_firmwarePoll.reset();
    m_statusPoll.reset();
    m_transfer.reset();
    // Taken only now: a thread still inside a locked method keeps the parser and analyser until it
    // leaves.
    Guard guard(m_lock);
    m_analyser.reset();
    m_parser.reset();
}

// ---- transfers ----

bool ModelCommunicationManager::canStartTransfer()
{
    // A transfer starts only with a transfer object, no other transfer running and the connection
    // online; a refused request returns false without touching any state.
    return m_transfer && m_model->getIntCurrent(kCommunicationState) == kCommunicationIdle &&
           m_model->getIntCurrent(kConnectionState) == kOnline;
}

bool ModelCommunicationManager::sendBytes(const QByteArray &bytes)
{
    return m_transfer->send(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
}

void ModelCommunicationManager::sendOrFail(const QByteArray &bytes)
{
    // A request that cannot be written would only end by time-out; it fails at once.
    if (!sendBytes(bytes)) {
        noteFailure(kWriteFailed);
        failTransfer();
    }
}

void ModelCommunicationManager::beginTransfer(int state)
{
    // resetTransfer drops what the previous transfer awaited; the new m_transferId then makes
    // deliverSuccess, deliverError and deliverTimeout ignore notifications still queued for it.
    resetTransfer();
    ++m_transferId;
    // The failure cause, the auto-sync note and the answer flag each describe one transfer;
    // noteFailure records only into a cleared cause.
    m_failureCause = kNoCause;
    m_autoSyncTurnedOff = false;
    m_answerStarted = false;
    // Set without announcement; a non-idle state is what makes canStartTransfer refuse a second
    // transfer.
    m_model->setIntCurrent(kCommunicationState, state);
}

bool ModelCommunicationManager::requestPerformance()
{
    Guard guard(m_lock);
    if (!canStartTransfer())
        return false;
    beginTransfer(kPerformanceReceive);
    // The header is intermediate and the footer final; the blocks in between arrive as
    // kAnalysisPerformanceBlock, which is not pending and only re-arms the receive watchdog.
    m_pendingRequests.insert(kAnalysisPerformanceHeader, kIntermediate);
    m_pendingRequests.insert(kAnalysisPerformanceFooter, kFinal);
    // During the transfer the status poll runs at the receive time-out's interval; resetTransfer
    // and communicationTimeout put it back to kPollIntervalMs.
    m_statusPoll->setInterval(kReceiveTimeoutMs);
    m_receiveTimer->arm();
    // True is returned even if this write fails: sendOrFail has then ended the transfer through
    // failTransfer.
    sendOrFail(InstrumentMessages::dumpRequest(kPerformanceHeaderAddress));
    return true;
}

bool ModelCommunicationManager::sendPerformance(bool *damaged)
{
    // Cleared first, so every refusal other than damage leaves it false.
    if (damaged)
        *damaged = false;
    Guard guard(m_lock);
    if (!canStartTransfer())
        return false;
    // toLatin1 turns each character of the stored text back into one byte; prepare then works on
    // this copy in place, with the model's protocol version and the header address.
    QByteArray bytes = m_model->getStrCurrent(kPerformanceEditBufferData).toLatin1();
    if (bytes.isEmpty())
        return false;
    const int prepared =
        PerformanceBulkPreparation::prepare(reinterpret_cast<quint8 *>(bytes.data()), bytes.size(), kModelId,
                                            quint32(m_model->getIntCurrent(kProtocolVersion)),
                                            kPerformanceHeaderAddress.mid, kPerformanceHeaderAddress.low);
    // The instrument would acknowledge and keep a damaged bulk: nothing of it leaves.
    if (prepared != PerformanceBulkPreparation::kPrepared ||
        !ModelMidiDataAnalyzer::isSendablePerformance(reinterpret_cast<const quint8 *>(bytes.constData()),
                                                      bytes.size())) {
        if (damaged)
            *damaged = true;
        // A damaged performance never starts a transfer, so no cause is kept; the result is
        // announced only when this runs on the GUI thread.
        m_failureCause = kNoCause;
        switchAutoSyncOffAfterSend();
        setCommunicationResult(kResultPerformanceDamaged, ModelMemAPI::onGuiThread());
        return false;
    }
    beginTransfer(kPerformanceSend);
    // m_sendSize and m_sendStart feed sentBytes.
    m_sendSize = bytes.size();
    // The write acknowledgement is the only awaited answer, and the send timer, not the receive
    // timer, watches for it.
    m_pendingRequests.insert(kAnalysisWriteAcknowledge, kFinal);
    m_statusPoll->setInterval(kSendTimeoutMs);
    m_sendTimer->arm();
    // Counted from here: the poll's change above may have sent a request of its own.
    m_sendStart = m_transfer->bytesWritten();
    sendOrFail(bytes);
    return true;
}

bool ModelCommunicationManager::requestSongList()
{
    Guard guard(m_lock);
    if (!canStartTransfer())
        return false;
    beginTransfer(kSongListReceive);
    m_pendingRequests.insert(kAnalysisSongList, kFinal);
    m_receiveTimer->arm();
    sendOrFail(InstrumentMessages::dumpRequest(kSongListAddress));
    return true;
}

bool ModelCommunicationManager::requestSongData(int songNumber, SongHandling handling)
{
    Guard guard(m_lock);
    // The number becomes the low address byte of a system exclusive message, whose data bytes are
    // 7-bit; song 5 is asked for at 0C 00 05.
    if (!canStartTransfer() || songNumber < 0 || songNumber > 0x7F)
        return false;
    beginTransfer(kSongDataReceive);
    // takeSongData reads this later to either keep the data or export it through the model.
    m_songHandling = handling;
    m_pendingRequests.insert(kAnalysisSongData, kFinal);
    m_analyser->setRequestedSongNumber(quint8(songNumber));
    m_receiveTimer->arm();
    sendOrFail(InstrumentMessages::dumpRequest(songDataAddress(quint8(songNumber))));
    return true;
}

// ---- devices ----

void ModelCommunicationManager::selectDevice(int index)
{
    Guard guard(m_lock);
    if (!m_transfer || !m_analyser || !m_receiveTimer || !m_firmwarePoll)
        return;
    // Both polls stop and the firmware and protocol versions are forgotten, so the next device
    // starts unknown until its firmware answer; the status result returns to the model's initial
    // value.
    m_statusPoll->disable();
    m_firmwarePoll->disable();
    m_analyser->setFirmwareVersionExpected(false);
    m_model->setIntCurrent(kFirmwareVersion, 0);
    m_model->setIntCurrent(kStatusMessageResult, m_model->getIntInit(kStatusMessageResult));
    m_deviceProtocolVersion = 0;
    resetTransfer();
    // Whatever is still queued for the previous choice no longer applies.
    ++m_transferId;
    // m_sessionId guards status and firmware answers the way m_transferId guards transfer answers
    // (see deliverSuccess).
    ++m_sessionId;
    // A transfer cut off by the new choice ends as failed, set without announcement.
    if (m_model->getIntCurrent(kCommunicationState) != kCommunicationIdle) {
        setCommunicationResult(kResultFailed, false);
        setCommunicationState(kCommunicationIdle, false);
    }
    // An index below 1 means no device; value() gives an empty name for an index outside the
    // cached list, which the rule below treats like the instrument no longer being listed.
    m_noDevice = index < 1;
    const QString chosen = m_deviceNames.value(index);
    // A return of 0 counts as opened; m_portOpen also needs a real device, since choosing none can
    // succeed.
    const bool opened = m_transfer->selectDevice(index) == 0;
    m_portOpen = opened && index >= 1;
    // An instrument that went away cannot be opened again: its connection stays closed until
    // a port opens. Choosing none meanwhile (a library naming an instrument that is not there)
    // does not make it any less closed, and the instrument that was open failing to open again
    // (or no longer listed) is that instrument gone, whether or not its going was seen yet.
    if (m_portOpen) {
        m_connectionClosed = false;
        m_openedDevice = chosen;
    } else if (index >= 1 && !m_openedDevice.isEmpty() && (chosen.isEmpty() || chosen == m_openedDevice)) {
        m_connectionClosed = true;
    }
    // A failed open marks the port failed and the connection not ready; for an index below 1 the
    // next step sets offline instead, as updateConnectionState does for m_noDevice anyway.
    if (!opened) {
        setAndAnnounce(kStatusMessageResult, kStatusPortFailed);
        updateConnectionState(kNotReady);
    }
    if (index < 1) {
        updateConnectionState(kOffline);
    } else if (opened) {
        // Only an opened device gets the firmware poll; its answer is what later enables the
        // status poll.
        m_analyser->setFirmwareVersionExpected(true);
        m_firmwarePoll->enable();
    }
    if (index >= 0 && index < m_deviceNames.size())
        m_model->setStrCurrent(kDeviceName, m_deviceNames.at(index));
}

QStringList ModelCommunicationManager::deviceNames()
{
    Guard guard(m_lock);
    // Refreshes the cache that selectDevice reads names from; selectDevice does not refresh it, so
    // an index refers to the list as last returned here.
    if (m_transfer)
        m_transfer->deviceNames(&m_deviceNames);
    return m_deviceNames;
}

int ModelCommunicationManager::currentDeviceIndex()
{
    Guard guard(m_lock);
    // -1 once the transfer is gone.
    return m_transfer ? m_transfer->selectedIndex() : -1;
}

bool ModelCommunicationManager::isPendingStepDone(int code)
{
    Guard guard(m_lock);
    // True both when the answer came and when the transfer ended without it, since failing and
    // resetting clear the map.
    return !m_pendingRequests.contains(code);
}

ModelCommunicationManager::FailureCause ModelCommunicationManager::lastFailureCause()
{
    return m_failureCause.load();
}

void ModelCommunicationManager::noteFailure(FailureCause cause)
{
    // Keeps only the first cause of a transfer; later failures in it leave the cause as it is
    // until beginTransfer clears it.
    FailureCause none = kNoCause;
    m_failureCause.compare_exchange_strong(none, cause);
}

qint64 ModelCommunicationManager::receivedBytes()
{
    Guard guard(m_lock);
    if (!m_analyser)
        return 0;
    // Progress is counted only for the two receptions whose size the analyser tracks; the song
    // list and sends report 0 here.
    switch (m_model->getIntCurrent(kCommunicationState)) {
    case kPerformanceReceive:
        return m_analyser->performanceSize();
    case kSongDataReceive:
        return m_analyser->songData().size();
    default:
        return 0;
    }
}

qint64 ModelCommunicationManager::sentBytes()
{
    Guard guard(m_lock);
    if (!m_transfer || m_model->getIntCurrent(kCommunicationState) != kPerformanceSend)
        return 0;
    // Bytes written since the send began, clamped: with m_sendStart 1000, bytesWritten 1500 and
    // m_sendSize 300 this reports 300.
    return qBound<qint64>(0, m_transfer->bytesWritten() - m_sendStart, m_sendSize);
}

qint64 ModelCommunicationManager::sendSize()
{
    Guard guard(m_lock);
    return m_model->getIntCurrent(kCommunicationState) == kPerformanceSend ? m_sendSize : 0;
}

bool ModelCommunicationManager::autoSyncTurnedOff()
{
    // Atomic, so it is read without the lock.
    return m_autoSyncTurnedOff.load();
}

void ModelCommunicationManager::switchAutoSyncOffAfterSend()
{
    // Before the result is announced, so that its message can say so.
    m_autoSyncTurnedOff = m_model->getIntCurrent(kAutomaticSendReceive) == 1;
    m_model->setIntCurrent(kAutomaticSendReceive, 0);
}

bool ModelCommunicationManager::isFirmwareVersionReceived()
{
    Guard guard(m_lock);
    // True whenever the firmware poll is off: an answer turns it off, but so do selectDevice, a
    // closed port and going offline.
    return m_firmwarePoll && !m_firmwarePoll->isEnabled();
}

void ModelCommunicationManager::deviceStateChanged()
{
    // Runs on the thread that saw the change; the signal carries it to
    // receivedDeviceStateChangedEvent through the constructor's connection.
    emit deviceStateChangedNotification();
}

void ModelCommunicationManager::receivedDeviceStateChangedEvent()
{
    {
        Guard guard(m_lock);
        // The chosen port closed under the link (the instrument went, or its reader failed):
        // say so now instead of once the polls have timed out, and end a transfer at once.
        if (m_portOpen && m_transfer && !m_transfer->isPortOpen()) {
            m_portOpen = false;
            m_connectionClosed = true;
            if (m_model->getIntCurrent(kCommunicationState) != kCommunicationIdle) {
                // A running transfer fails, with its cause recorded before the outcome handling.
                noteFailure(kPortClosed);
                errorHandling(kResultTransferFailed);
            }
            m_statusPoll->disable();
            m_firmwarePoll->disable();
            m_analyser->setFirmwareVersionExpected(false);
            setAndAnnounce(kStatusMessageResult, kStatusPortFailed);
            setAndAnnounce(kConnectionState, kNotReady);
        }
    }
    // Every device change reaches the model's device list, whether or not the chosen port closed.
    m_model->notifyDeviceListChanged();
}

// ---- incoming ----

void ModelCommunicationManager::bytesLost()
{
    Guard guard(m_lock);
    if (!m_parser)
        return;
    m_parser->breakStream();
    // A poll's answer lost in the gap is simply asked for again; a transfer cannot be whole.
    if (m_pendingRequests.isEmpty())
        return;
    // Recorded before failTransfer, so the caller's lastFailureCause names the gap rather than the
    // time-out path.
    noteFailure(kBytesLost);
    failTransfer();
}

void ModelCommunicationManager::dataReceived(const quint8 *data, int length)
{
    // An empty delivery is ignored before the lock is taken.
    if (length <= 0)
        return;
    Guard guard(m_lock);
    if (!m_parser || !m_receiveTimer || !m_analyser || !m_firmwarePoll)
        return;
    std::vector<MidiMessageRecord> records;
    m_parser->parse(data, length, records);
    for (const MidiMessageRecord &record : records) {
        // Only whole system exclusive messages are analysed; stray end-of-exclusive bytes and
        // other MIDI messages are passed over.
        if (record.kind != MidiMessageRecord::kComplete || record.status != 0xF0)
            continue;
        // Set before each message, since an answer earlier in the same delivery can empty the
        // pending map.
        m_analyser->setRequestPending(!m_pendingRequests.isEmpty());
        const int code = m_analyser->analyse(record.bytes.data(), int(record.bytes.size()));
        switch (code) {
        case kAnalysisStatus:
            receivedStatus();
            break;
        case kAnalysisFirmwareVersion:
            receivedFirmwareVersion();
            break;
        case kAnalysisPerformanceHeader:
        case kAnalysisPerformanceFooter:
        case kAnalysisPerformanceBlock:
        case kAnalysisWriteAcknowledge:
        case kAnalysisSongList:
        case kAnalysisSongListBlock:
        case kAnalysisSongDataBlock:
        case kAnalysisSongData:
            receivedTransferAnswer(code);
            break;
        case kAnalysisIgnored:
            break;
        // Every other code is one of the analyser's failure results.
        default:
            receivedFaultyMessage(code, record.bytes);
            break;
        }
    }
}

void ModelCommunicationManager::receivedStatus()
{
    m_statusPoll->markAnswered();
    // v is the busy flag: 0 means the instrument is free, which takeStatus maps to normal and
    // online.
    const int v = m_analyser->result().toInt();
    const int connection = m_model->getIntCurrent(kConnectionState);
    const int status = m_model->getIntCurrent(kStatusMessageResult);
    const bool autoSync = m_model->getIntCurrent(kAutomaticSendReceive) == 1;
    const bool unsaved = m_model->getIntCurrent(kGeneralEditFlagForApp) == 1;
    const bool known = status != kStatusBusy && status != kStatusUnsupported;
    // Only answers that change something pass. Online, a busy answer does, and a free one only
    // with automatic sending on and no unsaved edits, so takeStatus can set the edit flag. Not
    // ready, a free answer does, and a busy one when the kept status is neither busy nor
    // unsupported. Example: online, v 0, automatic sending off: nothing happens.
    const bool changes = (connection == kOnline && (v == 1 || (v == 0 && autoSync && !unsaved))) ||
                         (connection == kNotReady && (v == 0 || known));
    if (!changes)
        return;
    // Set at once without announcement: free with a known status becomes online, anything else not
    // ready; takeStatus announces the outcome on the GUI thread.
    m_model->setIntCurrent(kConnectionState, v == 0 && known ? kOnline : kNotReady);
    // Tagged with the session, not the transfer, so status answers outlive transfers but not a new
    // device choice.
    emit successNotification(kAnalysisStatus, v, false, false, m_sessionId);
}

void ModelCommunicationManager::receivedFirmwareVersion()
{
    m_firmwarePoll->markAnswered();
    // The firmware version is asked for until one answer arrives; the status poll and the
    // connection then wait, not ready, until takeFirmwareVersion has checked firmware and
    // protocol.
    m_firmwarePoll->disable();
    m_analyser->setFirmwareVersionExpected(false);
    m_statusPoll->disable();
    m_model->setIntCurrent(kConnectionState, kNotReady);
    const QVariant value = m_analyser->result();
    // handled is passed on as the notification's dataWritten argument.
    const bool handled = handleSynchronously(kAnalysisFirmwareVersion, value);
    emit successNotification(kAnalysisFirmwareVersion, value, false, handled, m_sessionId);
}

void ModelCommunicationManager::receivedTransferAnswer(int code)
{
    // From here a watchdog firing reports kAnswerBrokeOff instead of kNoAnswer.
    m_answerStarted = true;
    const auto pending = m_pendingRequests.constFind(code);
    if (pending == m_pendingRequests.constEnd()) {
        // More of a performance or song than its first answer: the instrument is still sending.
        if (code == kAnalysisPerformanceBlock || code == kAnalysisSongDataBlock ||
            code == kAnalysisSongListBlock) {
            m_receiveTimer->arm();
            m_statusPoll->markAnswered();
        }
        return;
    }
    const int step = pending.value();
    // Example: a performance reception awaits the header (intermediate) and the footer (final); a
    // footer arriving while both are pending fails the transfer.
    if (step == kFinal && m_pendingRequests.size() > 1) {
        noteFailure(kAnswersOutOfOrder);
        failTransfer(); // the final answer came before an intermediate one
        return;
    }
    m_statusPoll->markAnswered();
    const bool finished = step == kFinal;
    // Any awaited answer ends the send watch.
    m_sendTimer->disarm();
    // An intermediate answer (the header) keeps the watch on the rest: an instrument that
    // falls silent after it must still end the transfer.
    if (finished)
        m_receiveTimer->disarm();
    else
        m_receiveTimer->arm();
    const QVariant value = m_analyser->result();
    // Only a final answer is handled synchronously; intermediate results go only to the GUI
    // thread.
    const bool handled = finished && handleSynchronously(code, value);
    // The notification carries the id of the transfer it belongs to, so deliverSuccess can drop it
    // once that transfer is over.
    emit successNotification(code, value, finished, handled, m_transferId);
    m_pendingRequests.remove(code);
}

void ModelCommunicationManager::receivedFaultyMessage(int code, const std::vector<quint8> &message)
{
    // Nothing awaits an answer (this is the rest of a transfer that ended, or a poll's answer,
    // which the poll asks for again): there is no transfer to fail.
    if (m_pendingRequests.isEmpty())
        return;
    // A write acknowledgement that failed its checks is the instrument saying no.
    const bool writeAnswer = message.size() > 10 && (message[2] >> 4) == (kBulkDumpStatus >> 4) &&
                             InstrumentAddress{message[8], message[9], message[10]} == kWriteResultAddress;
    // An answer cut short counts as incomplete, a write acknowledgement failing its format check
    // as a refusal, and anything else as damage; the offsets follow the bulk dump layout, status
    // at 2 and address at 8 to 10.
    if (code == kAnalysisIncompleteTransfer)
        noteFailure(kIncompleteAnswer);
    else
        noteFailure(writeAnswer && code == kAnalysisFormatError ? kWriteRefused : kDamagedMessage);
    failTransfer();
}

bool ModelCommunicationManager::handleSynchronously(int code, const QVariant &value)
{
    // Applies only off the GUI thread with m_synchronousHandling set: the result is written to the
    // model at once and the state set idle, while the queued notification still lets the GUI
    // thread announce it.
    if (ModelMemAPI::onGuiThread() || !m_synchronousHandling)
        return false;
    successHandling(code, value, true, false);
    m_model->setIntCurrent(kCommunicationState, kCommunicationIdle);
    return true;
}

void ModelCommunicationManager::failTransfer()
{
    m_pendingRequests.clear();
    m_receiveTimer->disarm();
    m_sendTimer->disarm();
    // communicationTimeout does the common ending: the poll back to normal, the transfer reset
    // and, on the GUI thread, the failed result and the idle state.
    communicationTimeout();
    // On the GUI thread the time-out above has reported it already.
    if (!ModelMemAPI::onGuiThread())
        emit errorNotification(kResultTransferFailed, m_transferId);
}

void ModelCommunicationManager::watchdogCallback(void *manager)
{
    // The timer threads hold a plain function and a void pointer to this manager, which this
    // static function turns back into the member call.
    static_cast<ModelCommunicationManager *>(manager)->watchdogTimeout();
}

void ModelCommunicationManager::watchdogTimeout()
{
    Guard guard(m_lock);
    // Answered, failed or reset while the watchdog was deciding to fire: nothing waits any more.
    if (m_pendingRequests.isEmpty())
        return;
    // Captured so the queued delivery below refers to this transfer; if a new one has started
    // before it runs, deliverTimeout drops it.
    const quint64 transfer = m_transferId;
    // A message still arriving counts as part of the answer: on a slow link the next block
    // may be under way when the time runs out.
    noteFailure(m_answerStarted || (m_parser && m_parser->isInSystemExclusive()) ? kAnswerBrokeOff
                                                                                 : kNoAnswer);
    // Off the GUI thread this only resets, and the queued call reports on this object's thread; on
    // the GUI thread it has reported already and set m_announcedEnd, so the queued call is
    // dropped.
    communicationTimeout();
    QMetaObject::invokeMethod(
        this, [this, transfer] { deliverTimeout(transfer); }, Qt::QueuedConnection);
}

void ModelCommunicationManager::deliverSuccess(int result, QVariant value, bool isFinished, bool dataWritten,
                                               quint64 transfer)
{
    {
        Guard guard(m_lock);
        // Answers about the link itself belong to the device choice, the rest to a transfer.
        const bool linkAnswer = result == kAnalysisStatus || result == kAnalysisFirmwareVersion;
        // Link answers count while the device choice stands; transfer answers only for the current
        // transfer and only until its end has been announced, so a late answer cannot report a
        // second outcome.
        if (linkAnswer ? transfer != m_sessionId : (transfer != m_transferId || transfer == m_announcedEnd))
            return;
    }
    successHandling(result, value, isFinished, dataWritten);
}

void ModelCommunicationManager::deliverError(int result, quint64 transfer)
{
    {
        Guard guard(m_lock);
        // The same rule as for transfer answers in deliverSuccess.
        if (transfer != m_transferId || transfer == m_announcedEnd)
            return;
    }
    errorHandling(result);
}

void ModelCommunicationManager::deliverTimeout(quint64 transfer)
{
    {
        Guard guard(m_lock);
        if (transfer != m_transferId || transfer == m_announcedEnd)
            return;
    }
    communicationTimeout();
}

// ---- outcomes ----

void ModelCommunicationManager::successHandling(int result, QVariant value, bool isFinished, bool dataWritten)
{
    Guard guard(m_lock);
    if (!m_statusPoll || !m_analyser)
        return;
    const bool gui = ModelMemAPI::onGuiThread();
    // A finished answer handled on the GUI thread closes the transfer for the deliver* filters.
    if (gui && isFinished)
        m_announcedEnd = m_transferId;
    // The connection a finished answer leaves when handled off the GUI thread: online unless the
    // firmware check says otherwise.
    int connection = kOnline;
    switch (result) {
    case kAnalysisFirmwareVersion:
        connection = takeFirmwareVersion(value.toULongLong(), gui);
        break;
    case kAnalysisPerformanceFooter:
        takePerformance(dataWritten, gui);
        break;
    case kAnalysisWriteAcknowledge:
        m_statusPoll->setInterval(kPollIntervalMs);
        break;
    case kAnalysisSongList:
        // A song list the model cannot read ends the transfer inside takeSongList, which announces
        // its own result; returning skips the success below.
        if (gui && !takeSongList())
            return;
        break;
    case kAnalysisSongData:
        // takeSongData reports missing or unusable data itself.
        if (gui && !takeSongData(value.toInt()))
            return;
        break;
    case kAnalysisStatus:
        // Applied only on the GUI thread; off it, receivedStatus has already set the connection.
        if (gui)
            takeStatus(value.toInt());
        break;
    default:
        break;
    }
    // Intermediate answers, status and firmware answers from receivedFirmwareVersion stop here;
    // only final answers set a result.
    if (!isFinished)
        return;
    if (gui) {
        setCommunicationResult(kResultSuccess, true);
        // The state becomes idle only when no awaited answer is left.
        if (m_pendingRequests.isEmpty())
            setCommunicationState(kCommunicationIdle, true);
    } else {
        // Reached through handleSynchronously: only the connection is set, without announcement.
        m_model->setIntCurrent(kConnectionState, connection);
    }
}

int ModelCommunicationManager::takeFirmwareVersion(quint64 answer, bool gui)
{
    // The 64-bit answer holds two values: the high 32 bits are the firmware version, the low 32
    // bits shifted up one byte the device's protocol version. Example: 0x0000000700010200 gives
    // firmware 7 and protocol 0x01020000, major 1, minor 2.
    m_deviceProtocolVersion = qint32(quint32(answer) << 8);
    m_model->setIntCurrent(kFirmwareVersion, qint32(answer >> 32));
    m_model->notifyParamChanged(kFirmwareVersion, false);
    int connection;
    // A supported firmware with a fitting protocol starts the status poll and keeps the connection
    // as it stands until a status answer; otherwise the device is marked unsupported and stays not
    // ready.
    if (ModelParameters::isSupportedFirmwareVersion(m_model->getIntCurrent(kFirmwareVersion)) &&
        isCompatibleProtocolVersionWithDevice(m_model->getIntCurrent(kProtocolVersion))) {
        m_statusPoll->enable();
        connection = m_model->getIntCurrent(kConnectionState);
    } else {
        m_model->setIntCurrent(kStatusMessageResult, kStatusUnsupported);
        connection = kNotReady;
    }
    // Announcements happen only on the GUI thread.
    if (gui) {
        m_model->notifyParamChanged(kStatusMessageResult, false);
        updateConnectionState(connection);
    }
    return connection;
}

void ModelCommunicationManager::takePerformance(bool dataWritten, bool gui)
{
    // dataWritten means handleSynchronously has already copied the analyser's results into the
    // model, and copying again would count the performance twice.
    if (!dataWritten) {
        m_model->setIntCurrent(kProtocolVersion, m_deviceProtocolVersion);
        m_model->setStrCurrent(kPerformanceName, m_analyser->performanceName());
        m_model->setStrCurrent(kPerformanceDataAcquisitionDate, m_analyser->acquisitionDate());
        // The performance is kept as text, with the protocol version taken from the firmware
        // answer; sendPerformance later prepares it with that version.
        m_model->setStrCurrent(kPerformanceEditBufferData, m_analyser->performanceText());
        m_model->setIntCurrent(kPerformanceDataEditFlag, 1);
        m_model->setIntCurrent(kGeneralEditFlagForApp, 1);
        ++m_receivedPerformances;
    }
    if (!gui)
        return;
    m_model->notifyParamChanged(kPerformanceName, false);
    m_model->notifyParamChanged(kPerformanceDataAcquisitionDate, false);
    if (!dataWritten) {
        m_model->setIntCurrent(kPerformanceDataEditFlag, 1);
        m_model->setIntCurrent(kGeneralEditFlagForApp, 1);
        return;
    }
    // Set while the GUI thread waited: announce them now.
    for (const ParamId id : {kPerformanceDataEditFlag, kGeneralEditFlagForApp}) {
        // notifyParamChanged is called for each id whose setIntCurrent returns false.
        if (!m_model->setIntCurrent(id, m_model->getIntCurrent(id)))
            m_model->notifyParamChanged(id, false);
    }
}

bool ModelCommunicationManager::takeSongList()
{
    if (m_model->readSongList(m_analyser->songListData()))
        return true;
    // The transfer ends here with its own result, so successHandling returns before reporting
    // success.
    resetTransfer();
    setCommunicationResult(kResultSongUnusable, true);
    setCommunicationState(kCommunicationIdle, true);
    return false;
}

QByteArray ModelCommunicationManager::lastSongBulk()
{
    Guard guard(m_lock);
    return m_lastSongBulk;
}

QByteArray ModelCommunicationManager::lastSongData()
{
    Guard guard(m_lock);
    return m_lastSongData;
}

bool ModelCommunicationManager::takeSongData(int songNumber)
{
    SongHandling handling;
    QByteArray data;
    {
        Guard guard(m_lock);
        // Both the raw bulk and the decoded data are kept for lastSongBulk and lastSongData,
        // whatever handling follows.
        m_lastSongBulk = m_analyser->songBulk();
        m_lastSongData = data = m_analyser->songData();
        handling = m_songHandling;
    }
    // KeepSongData succeeds whenever any data arrived; otherwise the model's export decides. A
    // failure is reported as missing for no data and unusable otherwise.
    if (handling == KeepSongData ? !data.isEmpty() : m_model->exportSong(songNumber, data))
        return true;
    errorHandling(data.isEmpty() ? kResultSongMissing : kResultSongUnusable);
    return false;
}

void ModelCommunicationManager::takeStatus(int busy)
{
    // A device marked unsupported stays so; status answers cannot bring it online.
    if (m_model->getIntCurrent(kStatusMessageResult) == kStatusUnsupported)
        return;
    m_model->setIntCurrent(kStatusMessageResult, busy == 0 ? kStatusNormal : kStatusBusy);
    updateConnectionState(busy == 0 ? kOnline : kNotReady);
    // A free instrument with automatic sending on sets the edit flag, which is the case
    // receivedStatus lets through while online.
    if (busy == 0 && m_model->getIntCurrent(kAutomaticSendReceive) == 1)
        m_model->setIntCurrent(kGeneralEditFlagForApp, 1);
}

void ModelCommunicationManager::errorHandling(int result)
{
    Guard guard(m_lock);
    // Off the GUI thread only the transfer state is cleared; the GUI-side call reached through
    // deliverError does the reporting.
    resetTransfer();
    if (!ModelMemAPI::onGuiThread())
        return;
    m_announcedEnd = m_transferId;
    // Song results are reported as they are and a failed transfer as kResultFailed; ending a
    // performance send this way also turns automatic sending off.
    const bool songResult = result == kResultSongMissing || result == kResultSongUnusable;
    if (songResult || result == kResultTransferFailed) {
        if (m_model->getIntCurrent(kCommunicationState) == kPerformanceSend)
            switchAutoSyncOffAfterSend();
        setCommunicationResult(result == kResultTransferFailed ? kResultFailed : result, true);
    } else {
        setCommunicationResult(kResultFailed, true);
    }
    // Song results say nothing about the link, so only other failures, with a device chosen, mark
    // the connection not ready.
    if (!songResult && !m_noDevice)
        updateConnectionState(kNotReady);
    setCommunicationState(kCommunicationIdle, true);
}

void ModelCommunicationManager::communicationTimeout()
{
    Guard guard(m_lock);
    const bool gui = ModelMemAPI::onGuiThread();
    // As in handleSynchronously, the worker sets the state idle itself in synchronous mode.
    if (!gui && m_synchronousHandling)
        m_model->setIntCurrent(kCommunicationState, kCommunicationIdle);
    if (m_statusPoll)
        m_statusPoll->setInterval(kPollIntervalMs);
    // While the firmware poll still runs, no firmware answer has come, so the status becomes no
    // answer.
    if (!m_firmwarePoll || m_firmwarePoll->isEnabled())
        m_model->setIntCurrent(kStatusMessageResult, kStatusNoAnswer);
    resetTransfer();
    if (!gui)
        return;
    m_announcedEnd = m_transferId;
    if (m_model->getIntCurrent(kCommunicationState) == kPerformanceSend)
        switchAutoSyncOffAfterSend();
    setCommunicationResult(kResultFailed, true);
    if (!m_noDevice)
        updateConnectionState(kNotReady);
    setCommunicationState(kCommunicationIdle, true);
}

void ModelCommunicationManager::statusTimeout()
{
    Guard guard(m_lock);
    // With no device chosen, the poll's silence means nothing.
    if (m_noDevice || !m_statusPoll)
        return;
    m_statusPoll->setInterval(kPollIntervalMs);
    // An unsupported device keeps that status and its connection.
    if (m_model->getIntCurrent(kStatusMessageResult) != kStatusUnsupported) {
        m_model->setIntCurrent(kStatusMessageResult, kStatusNoAnswer);
        updateConnectionState(kNotReady);
    }
}

void ModelCommunicationManager::firmwareVersionTimeout()
{
    Guard guard(m_lock);
    if (m_noDevice)
        return;
    m_model->setIntCurrent(kStatusMessageResult, kStatusNoAnswer);
    updateConnectionState(kNotReady);
}

void ModelCommunicationManager::updateConnectionState(int state)
{
    if (!m_statusPoll || !m_firmwarePoll)
        return;
    // With a device and a state other than offline, the status poll resumes when firmware and
    // protocol fit; otherwise the state becomes kOffline, a running transfer fails, both polls
    // stop and the status returns to normal.
    if (!m_noDevice && state != kOffline) {
        if (ModelParameters::isSupportedFirmwareVersion(m_model->getIntCurrent(kFirmwareVersion)) &&
            isCompatibleProtocolVersionWithDevice(m_model->getIntCurrent(kProtocolVersion)))
            m_statusPoll->enable();
    } else {
        state = kOffline;
        if (m_model->getIntCurrent(kCommunicationState) != kCommunicationIdle)
            errorHandling(kResultTransferFailed);
        m_statusPoll->disable();
        m_firmwarePoll->disable();
        m_analyser->setFirmwareVersionExpected(false);
        m_model->setIntCurrent(kStatusMessageResult, kStatusNormal);
    }
    setAndAnnounce(kConnectionState, state);
}

bool ModelCommunicationManager::isCompatibleProtocolVersionWithDevice(int version)
{
    Guard guard(m_lock);
    // 0 means no firmware answer yet, so nothing is compatible.
    if (m_deviceProtocolVersion == 0)
        return false;
    // The instrument speaks the newest protocol; a performance of any accepted older one suits it.
    const quint32 device = quint32(m_deviceProtocolVersion);
    // The device must speak exactly the newest minor of this program's major.
    if (protocolMajor(device) != ModelParameters::kProtocolMajor ||
        protocolMinor(device) != ModelParameters::kNewestProtocolMinor)
        return false;
    // A performance version of 0 or below is not checked; otherwise its minor must lie between the
    // oldest and newest accepted, so with oldest 1 and newest 3, minor 2 passes and minor 4 fails.
    if (version > 0) {
        const quint32 v = quint32(version);
        if (protocolMajor(v) != ModelParameters::kProtocolMajor ||
            protocolMinor(v) < ModelParameters::kOldestProtocolMinor ||
            protocolMinor(v) > ModelParameters::kNewestProtocolMinor)
            return false;
    }
    return true;
}

// ---- helpers ----

void ModelCommunicationManager::setAndAnnounce(unsigned id, int value)
{
    // Where setIntCurrent returns false, the value is announced explicitly.
    if (!m_model->setIntCurrent(id, value))
        m_model->notifyParamChanged(id, false);
}

void ModelCommunicationManager::setCommunicationState(int value, bool force)
{
    // force announces through setAndAnnounce; without it the value is set quietly, as selectDevice
    // does.
    if (force)
        setAndAnnounce(kCommunicationState, value);
    else
        m_model->setIntCurrent(kCommunicationState, value);
}

void ModelCommunicationManager::setCommunicationResult(int value, bool force)
{
    if (force)
        setAndAnnounce(kCommunicationResult, value);
    else
        m_model->setIntCurrent(kCommunicationResult, value);
}

void ModelCommunicationManager::resetTransfer()
{
    // Returns the poll to its normal interval, stops both watchdogs, forgets every awaited answer
    // and clears the analyser; m_transferId is left as it is, and beginTransfer and selectDevice
    // advance it themselves.
    if (m_statusPoll)
        m_statusPoll->setInterval(kPollIntervalMs);
    if (m_receiveTimer)
        m_receiveTimer->disarm();
    if (m_sendTimer)
        m_sendTimer->disarm();
    m_pendingRequests.clear();
    if (m_analyser)
        m_analyser->reset();
}
