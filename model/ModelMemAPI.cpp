#include "model/ModelMemAPI.h"

#include "desktop/ProgramIdentity.h"
#include "model/DisplayText.h"
#include "model/ExclusiveSaveFile.h"
#include "model/LibraryFile.h"
#include "model/ModelMemAPIAssistant.h"
#include "model/ResultCodes.h"
#include "protocol/AnalysisResult.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongList.h"
#include "songsmf/SongSmfConverter.h"
#include "usb/BulkLibTransfer.h"
#include "usb/IUsbBulkDriver.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <mutex>
#include <sys/stat.h>

namespace {
const QString kDeviceNameKey = QStringLiteral("DeviceName");
const QString kAutomaticSendReceiveKey = QStringLiteral("AutomaticSendReceiveState");

// A dot at the start, or one character that no file name of the program holds.
QRegExp invalidNameChars()
{
    return QRegExp(QStringLiteral("^\\.|[\\\\/:*?\"<>|\u00A5]"), Qt::CaseSensitive, QRegExp::RegExp);
}

QRegExp leadingSpaces()
{
    return QRegExp(QStringLiteral("^ +"), Qt::CaseSensitive, QRegExp::RegExp);
}

// Settings files are a few hundred bytes; a copy of a damaged one takes at most this much.
constexpr qint64 kMaxSettingsCopyBytes = 1024 * 1024;

// How often a wait looks again.
constexpr int kWaitStepMs = 100;

// How long a save's fetch waits for more of the instrument's performance before giving up.
constexpr int kFetchQuietMs = 5000;

// A file name must fit the file system's 255 bytes, with room for "_9999.mid" and the seven
// characters of the temporary name it is written under first.
constexpr int kMaxFileBaseNameBytes = 239;

QString truncatedToUtf8Bytes(const QString &text, int maxBytes)
{
    int bytes = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        int width;
        int units = 1;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            width = 4;
            units = 2;
        } else {
            width = c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        }
        if (bytes + width > maxBytes)
            return text.left(i);
        bytes += width;
        i += units - 1;
    }
    return text;
}
} // namespace

ModelMemAPI::ModelMemAPI(std::unique_ptr<IUsbBulkDriver> driver, const ExportFolder &exportFolder,
                         SettingsAccess settingsAccess)
    : m_settingsAccess(settingsAccess), m_songList(std::make_unique<SongList>()), m_exportFolder(exportFolder)
{
    registerParameters(this);

    m_lastFileResult = kFileNoMessage;
    for (ParamId id = 0; id <= kGeneralEditFlagForApp; ++id)
        m_excludedIds.append(id);

    openSettings();
    // Every parameter is declared, so the manager's threads may use the store from here on.
    // They take the manager's lock before the store's; holding the store's lock while calling
    // the manager would take them in the opposite order.
    lock().unlock();
    m_manager = std::make_unique<ModelCommunicationManager>(this, std::move(driver));
    m_assistants.clear();

    const int index = deviceNames().indexOf(settingValue(kDeviceNameKey).toString());
    // Start-up choices are restored, not edits: they leave the unsaved-changes mark alone.
    m_suppressEditMark = true;
    selectDevice(index < 0 ? 0 : index);
    setIntCurrent(kAutomaticSendReceive, settingValue(kAutomaticSendReceiveKey).toInt(), false);
    m_suppressEditMark = false;
    lock().lock(); // released again by completeRegistration
}

ModelMemAPI::ModelMemAPI() : ModelMemAPI(nullptr) {}

ModelMemAPI::~ModelMemAPI()
{
    // The link's threads take the manager's lock before the store's: a model destroyed before
    // its registration completed lets the store's go while they are stopped.
    const bool holdsStore = !isRegistrationComplete();
    if (holdsStore)
        lock().unlock();
    m_manager.reset(); // stops the link and every thread that could still call in
    if (holdsStore)
        lock().lock();  // the base class lets go of the constructor's hold
    m_settings.reset(); // pending settings reach storage
    m_assistants.clear();
    m_excludedIds.clear();
}

bool ModelMemAPI::onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool ModelMemAPI::setIntCurrent(ParamId id, qint32 value, bool notifyFlag, bool *pResult)
{
    if (id == kGeneralEditFlagForApp && m_suppressEditMark) {
        setResult(pResult, false);
        return false;
    }
    return MemAPI::setIntCurrent(id, value, notifyFlag, pResult);
}

void ModelMemAPI::completeRegistration()
{
    MemAPI::completeRegistration();
}

template <typename Call> void ModelMemAPI::forEachAssistant(Call call)
{
    // A copy, so views may come and go during the dispatch; one that was removed meanwhile
    // is skipped.
    const QList<ModelMemAPIAssistant *> assistants = m_assistants;
    for (ModelMemAPIAssistant *assistant : assistants) {
        if (assistant && m_assistants.contains(assistant))
            call(assistant);
    }
}

void ModelMemAPI::notifyParamChanged(ParamId id, bool notifyFlag)
{
    if (!onGuiThread())
        return;
    MemAPI::notifyParamChanged(id, notifyFlag);

    switch (id) {
    case kAutomaticSendReceive: {
        setIntCurrent(kGeneralEditFlagForApp, 1);
        const int value = getIntCurrent(kAutomaticSendReceive);
        setSettingValue(kAutomaticSendReceiveKey, value);
        forEachAssistant([value](ModelMemAPIAssistant *a) { a->automaticSendReceiveChanged(value != 0); });
        break;
    }
    case kConnectionState: {
        const int value = getIntCurrent(id);
        forEachAssistant([value](ModelMemAPIAssistant *a) { a->connectionStateChanged(value); });
        break;
    }
    case kCommunicationState: {
        const int value = getIntCurrent(id);
        forEachAssistant([value](ModelMemAPIAssistant *a) { a->communicationStateChanged(value); });
        break;
    }
    case kCommunicationResult: {
        const int value = getIntCurrent(id);
        forEachAssistant([value](ModelMemAPIAssistant *a) { a->communicationResultChanged(value); });
        break;
    }
    case kStatusMessageResult: {
        const int value = getIntCurrent(id);
        forEachAssistant([value](ModelMemAPIAssistant *a) { a->statusMessageResultChanged(value); });
        break;
    }
    case kFirmwareVersion: {
        const QString text = firmwareVersionString();
        forEachAssistant([&text](ModelMemAPIAssistant *a) { a->firmwareVersionChanged(text); });
        break;
    }
    case kPerformanceDataEditFlag: {
        const int value = getIntCurrent(id);
        forEachAssistant([value](ModelMemAPIAssistant *a) { a->performanceDataEditFlagChanged(value); });
        if (value == 1)
            m_lastFileResult = kFileNoMessage;
        break;
    }
    case kGeneralEditFlagForApp: {
        const int value = getIntCurrent(id);
        forEachAssistant([value](ModelMemAPIAssistant *a) { a->generalEditFlagForAppChanged(value); });
        if (value == 1)
            setIntCurrent(kGeneralEditFlag, 1 - getIntCurrent(kGeneralEditFlag));
        break;
    }
    case kDeviceName:
        setIntCurrent(kGeneralEditFlagForApp, 1);
        setSettingValue(kDeviceNameKey, getStrCurrent(kDeviceName));
        break;
    case kPerformanceName: {
        const QString name = getStrCurrent(id);
        forEachAssistant([&name](ModelMemAPIAssistant *a) { a->performanceNameChanged(name); });
        break;
    }
    case kPerformanceDataAcquisitionDate: {
        const QString date = getStrCurrent(id);
        forEachAssistant(
            [&date](ModelMemAPIAssistant *a) { a->performanceDataAcquisitionDateChanged(date); });
        break;
    }
    default:
        break;
    }
}

QString ModelMemAPI::settingsFileProblem()
{
    // The file the settings live in, and the organisation's file read beside it. A FIFO there
    // would block in open() for good, and a device or folder behind a link would be replaced
    // by the settings when they are saved. stat() itself never blocks.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QLatin1Char('/') + ProgramIdentity::kOrganization;
    const QString file = folder + QLatin1Char('/') + ProgramIdentity::kApplication + QStringLiteral(".conf");
    for (const QString &path : {file, folder + QStringLiteral(".conf")}) {
        struct stat info;
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return QStringLiteral("The settings file %1 is not a regular file; the settings are not saved.")
                .arg(path);
    }
    return QString();
}

void ModelMemAPI::openSettings()
{
    m_settingsProblem = settingsFileProblem();
    if (!m_settingsProblem.isEmpty())
        return;
    m_settings = std::make_unique<QSettings>(ProgramIdentity::kOrganization, ProgramIdentity::kApplication);
    // Lines Qt cannot read are dropped when the settings are next written: keep the file as it
    // was beside it first. (QSettings reads the file on its first use.)
    m_settings->allKeys();
    if (m_settings->status() == QSettings::FormatError && m_settingsAccess == SettingsAccess::ReadWrite) {
        QFile original(m_settings->fileName());
        QSaveFile copy(m_settings->fileName() + QStringLiteral(".bak"));
        if (original.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)) {
            const QByteArray content = original.read(kMaxSettingsCopyBytes);
            if (copy.write(content) == content.size())
                copy.commit();
        }
    }
}

QVariant ModelMemAPI::settingValue(const QString &key) const
{
    const auto unsaved = m_unsavedSettings.constFind(key);
    if (unsaved != m_unsavedSettings.constEnd())
        return unsaved.value();
    return m_settings ? m_settings->value(key, settingDefault(key)) : settingDefault(key);
}

void ModelMemAPI::setSettingValue(const QString &key, const QVariant &value)
{
    // Storing what is there already (or the default) would only rewrite the file, with a sync
    // to disk: a start that restores its choices writes nothing.
    if (value.isValid() && settingValue(key) == value)
        return;
    if (m_settingsAccess == SettingsAccess::ReadOnly || !m_settings) {
        m_unsavedSettings.insert(key, value);
        return;
    }
    // The file may have been replaced since the start: every write checks it again, and
    // writes at once, so that nothing waits to be written into what the file became.
    const QString problem = settingsFileProblem();
    if (!problem.isEmpty()) {
        m_unsavedSettings.insert(key, value);
        if (m_settingsProblem.isEmpty()) {
            m_settingsProblem = problem;
            if (m_settingsProblemHandler)
                m_settingsProblemHandler(problem);
        }
        return;
    }
    m_unsavedSettings.remove(key);
    m_settings->setValue(key, value);
    m_settings->sync();
}

void ModelMemAPI::addAssistant(ModelMemAPIAssistant *assistant)
{
    m_assistants.removeAll(assistant);
    m_assistants.append(assistant);
}

void ModelMemAPI::removeAssistant(ModelMemAPIAssistant *assistant)
{
    for (auto &entry : m_assistants) {
        if (entry == assistant)
            entry = nullptr;
    }
}

QString ModelMemAPI::noDeviceName()
{
    return BulkLibTransfer::kNoAssign;
}

QStringList ModelMemAPI::deviceNames() const
{
    return m_manager ? m_manager->deviceNames() : QStringList();
}

int ModelMemAPI::currentDeviceIndex() const
{
    return m_manager ? m_manager->currentDeviceIndex() : -1;
}

int ModelMemAPI::deviceIndexOf(const QString &name) const
{
    const int index = deviceNames().indexOf(name);
    return index < 0 ? 0 : index;
}

void ModelMemAPI::selectDevice(int index)
{
    if (m_manager)
        m_manager->selectDevice(index);
    forEachAssistant([](ModelMemAPIAssistant *a) { a->deviceSelected(); });
}

void ModelMemAPI::notifyDeviceListChanged()
{
    forEachAssistant([](ModelMemAPIAssistant *a) { a->deviceListChanged(); });
}

bool ModelMemAPI::requestSongList()
{
    return m_manager && m_manager->requestSongList();
}

bool ModelMemAPI::requestSongData(int songNumber)
{
    return m_manager && m_manager->requestSongData(songNumber);
}

template <typename Done> bool ModelMemAPI::waitUntil(Done done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const bool events = onGuiThread();
    while (!done()) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0)
            return false;
        const int step = int(qMin<qint64>(kWaitStepMs, left));
        if (!events) {
            QThread::msleep(step);
            continue;
        }
        // The window keeps painting and the link's answers arrive; clicks and keys wait, so
        // nothing the user does starts over what waits here.
        QEventLoop loop;
        QTimer::singleShot(step, &loop, &QEventLoop::quit);
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) != 0)
            return done(); // the program is quitting: no more waiting
    }
    return true;
}

bool ModelMemAPI::waitWhileCommunicating(int timeoutMs)
{
    return waitUntil([this] { return getIntCurrent(kCommunicationState) == 0; }, timeoutMs);
}

ModelMemAPI::TransferProgress ModelMemAPI::transferProgress() const
{
    TransferProgress progress;
    if (!m_manager)
        return progress;
    progress.total = m_manager->sendSize();
    progress.done = progress.total > 0 ? m_manager->sentBytes() : m_manager->receivedBytes();
    return progress;
}

QString ModelMemAPI::lastFailureCause() const
{
    return m_manager ? failureCauseText(m_manager->lastFailureCause()) : QString();
}

QString ModelMemAPI::connectionClosedCause() const
{
    if (!m_manager || !m_manager->connectionClosed())
        return QString();
    return failureCauseText(ModelCommunicationManager::kPortClosed);
}

QString ModelMemAPI::failureCauseText(int cause)
{
    switch (ModelCommunicationManager::FailureCause(cause)) {
    case ModelCommunicationManager::kNoAnswer:
        return tr("The instrument did not answer.");
    case ModelCommunicationManager::kAnswerBrokeOff:
        return tr("The rest of the instrument's answer did not come in time.");
    case ModelCommunicationManager::kDamagedMessage:
        return tr("The instrument sent a damaged message.");
    case ModelCommunicationManager::kWriteRefused:
        return tr("The instrument refused the write.");
    case ModelCommunicationManager::kAnswersOutOfOrder:
        return tr("The instrument's answers came out of order.");
    case ModelCommunicationManager::kWriteFailed:
        return tr("The request could not be written to the instrument.");
    case ModelCommunicationManager::kPortClosed:
        return tr("The connection to the instrument closed.");
    case ModelCommunicationManager::kBytesLost:
        return tr("Bytes from the instrument were lost.");
    case ModelCommunicationManager::kIncompleteAnswer:
        return tr("The instrument's answer was incomplete.");
    case ModelCommunicationManager::kNoCause:
        break;
    }
    return QString();
}

QString ModelMemAPI::linkProblem()
{
    // Said before anything else: the instrument is gone, so no choice or status is left.
    const QString closed = connectionClosedCause();
    if (!closed.isEmpty())
        return closed;
    if (currentDeviceIndex() < 1)
        return tr("No instrument is selected.");
    if (connectionState() == kOffline)
        return tr("The instrument is offline.");
    const QString message = ModelParameters::resultMessage(statusMessageResult());
    return message.isEmpty() ? tr("The instrument is not ready.") : message;
}

QString ModelMemAPI::transferProblem(int result) const
{
    if (result == kResultSongMissing)
        return tr("The instrument sent no data for this song.");
    const QString text = resultLines(result).join(QLatin1Char(' '));
    return text.isEmpty() ? tr("The transfer failed.") : text;
}

QStringList ModelMemAPI::resultLines(int result) const
{
    const QString message = ModelParameters::resultMessage(result);
    if (!ResultCodes::isLinkFailure(result) || result == kFileLoadFailed || !m_manager)
        return {message};
    const QString cause = lastFailureCause();
    if (cause.isEmpty())
        return {message};
    const ModelCommunicationManager::FailureCause kind = m_manager->lastFailureCause();
    const bool timedOut =
        kind == ModelCommunicationManager::kNoAnswer || kind == ModelCommunicationManager::kAnswerBrokeOff;
    if (ResultCodes::messageIndex(result) == kResultTransferFailed && !timedOut)
        return {cause};
    return {message, cause};
}

bool ModelMemAPI::autoSyncTurnedOffByLastFailure() const
{
    return m_manager && m_manager->autoSyncTurnedOff();
}

QString ModelMemAPI::firmwareVersionString()
{
    return intToNumString(kFirmwareVersion, getIntCurrent(kFirmwareVersion));
}

bool ModelMemAPI::currentPerformanceSummary(PerformanceSummary *summary)
{
    const QString date = getStrCurrent(kPerformanceDataAcquisitionDate);
    if (!date.isEmpty()) {
        summary->hasPerformance = true;
        summary->name = getStrCurrent(kPerformanceName);
        summary->date = date;
        return true;
    }
    summary->hasPerformance = false;
    summary->name = getStrInit(kPerformanceName);
    summary->date = getStrInit(kPerformanceDataAcquisitionDate);
    return false;
}

bool ModelMemAPI::readSongList(const QByteArray &block)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return m_songList->read(block);
}

QList<SongListEntry> ModelMemAPI::songList()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return m_songList->entries();
}

int ModelMemAPI::sortMode()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return m_songList->sortMode();
}

void ModelMemAPI::setSortMode(int mode)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    m_songList->setSortMode(mode);
}

QString ModelMemAPI::songName(int songNumber, bool *found)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const SongList::Entry *entry = m_songList->findByNumber(songNumber);
    setResult(found, entry != nullptr);
    return entry ? entry->name : QString();
}

QString ModelMemAPI::lastExportPath()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return m_lastExportPath;
}

bool ModelMemAPI::hasInvalidNameChars(const QString &name)
{
    return name.contains(invalidNameChars());
}

QString ModelMemAPI::songFileBaseName(const QString &songName, int songNumber) const
{
    QString name = songName;
    name.remove(leadingSpaces());
    if (name.isEmpty())
        return QStringLiteral("NewSong%1").arg(int(quint8(songNumber)) + 1);
    // Separators are replaced and a leading dot too, so the name stays inside the folder and
    // visible; hidden characters (a bell, an escape sequence, a right-to-left override) too, so
    // the name prints and shows as it is; it is cut to what a file name can hold.
    name.replace(invalidNameChars(), QStringLiteral("_"));
    name = DisplayText::withoutHidden(name, QStringLiteral("_"));
    return truncatedToUtf8Bytes(name, kMaxFileBaseNameBytes);
}

bool ModelMemAPI::exportSong(int songNumber, const QByteArray &data)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    m_lastExportPath.clear();
    if (data.isEmpty())
        return false;
    const SongList::Entry *entry = m_songList->findByNumber(songNumber);
    if (!entry)
        return false;
    // Converted first: the bytes decide whether an earlier file is this song.
    QByteArray smf;
    if (SongSmfConverter::convert(data.constData(), data.size(), &smf) != 0)
        return false;
    if (!m_exportFolder.prepare())
        return false;
    const QString path = m_exportFolder.songFile(songFileBaseName(entry->name, songNumber), smf);
    if (path.isEmpty())
        return false;
    m_lastExportPath = path;
    return true;
}

// ---- library files ----

namespace {

// A link stands for the file it leads to, through any chain of links.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() ? info.canonicalFilePath() : path;
}

// Only the three most significant bytes count; the least significant is a revision.
bool isKnownFileFormat(qint32 version)
{
    const quint32 v = quint32(version);
    const quint32 current = quint32(ModelParameters::currentFileFormatVersion());
    for (const int shift : {24, 16, 8}) {
        if (((v >> shift) & 0xFF) > ((current >> shift) & 0xFF))
            return false;
    }
    return true;
}

// A payload read back in the byte order and precision of the stream it came from.
QDataStream &payloadStream(QDataStream &payload, const QDataStream &stream)
{
    payload.setByteOrder(stream.byteOrder());
    payload.setFloatingPointPrecision(QDataStream::DoublePrecision);
    return payload;
}

} // namespace

void ModelMemAPI::setSynchronousHandling(bool on)
{
    if (m_manager)
        m_manager->setSynchronousHandling(on);
}

namespace {

// Clears the flag when the operation that set it ends, however it ends.
class BusyFlag
{
public:
    explicit BusyFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag &) = delete;
    BusyFlag &operator=(const BusyFlag &) = delete;

private:
    bool &m_flag;
};

void setProblem(LibraryProblem *out, LibraryProblem problem)
{
    if (out)
        *out = problem;
}

} // namespace

bool ModelMemAPI::loadLibrary(const QString &path, LibraryProblem *problem)
{
    if (m_libraryBusy) {
        setProblem(problem, LibraryProblem::Busy);
        return false;
    }
    LibraryProblem outcome;
    {
        const BusyFlag busy(m_libraryBusy);
        outcome = readLibrary(path);
    }
    setProblem(problem, outcome);
    const bool loaded = outcome == LibraryProblem::None;
    const int result = loaded ? m_lastFileResult : kFileLoadFailed;
    forEachAssistant([result](ModelMemAPIAssistant *a) { a->libraryFileLoaded(result); });
    return loaded;
}

LibraryProblem ModelMemAPI::readLibrary(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        // A name read from bytes the encoding does not know holds U+FFFD and names nothing.
        if (path.contains(QChar::ReplacementCharacter))
            return LibraryProblem::UndecodableName;
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENAMETOOLONG
                   ? LibraryProblem::PathTooLong
                   : LibraryProblem::NotFound;
    }
    const QFileInfo info(resolvedPath(path));
    // A library is a regular file: a pipe or device of that name could block the reader.
    if (!info.isFile())
        return LibraryProblem::NotAFile;
    if (!LibraryFile::hasSuffix(info.fileName()))
        return LibraryProblem::InvalidName;
    if (info.size() > LibraryFile::kMaxFileBytes)
        return LibraryProblem::TooLarge;
    QFile file(info.filePath());
    if (!info.isReadable() || !file.open(QIODevice::ReadOnly))
        return LibraryProblem::Unreadable;
    QByteArray records;
    LibraryProblem damage = LibraryProblem::None;
    const bool read = LibraryFile::read(file, &records, &damage);
    file.close();
    if (!read)
        return damage;

    QDataStream stream(records);
    LibraryFile::prepareStream(stream);
    prepareLoad(stream, LibraryFile::kFlagMask, {});
    loadCurrentValues(stream, LibraryFile::kFlagMask, {});
    finishLoad(stream, LibraryFile::kFlagMask, {});
    return LibraryProblem::None;
}

bool ModelMemAPI::saveLibrary(const QString &path, LibraryProblem *problem, QString *reason,
                              LibraryFile::Existing existing, bool fetch)
{
    if (m_libraryBusy) {
        setProblem(problem, LibraryProblem::Busy);
        return false;
    }
    const BusyFlag busy(m_libraryBusy);
    const auto fail = [problem](LibraryProblem why) {
        setProblem(problem, why);
        return false;
    };
    const QFileInfo given(path);
    // The target before the fetch, which takes time; the performance after it, with the target
    // again, as the fetch may have taken seconds. A file without a performance would only take
    // the place of one.
    LibraryProblem refused = LibraryFile::saveProblem(given.path(), given.fileName(), true, existing);
    if (refused == LibraryProblem::None && fetch)
        refused = fetchForSave();
    if (refused == LibraryProblem::None)
        refused = LibraryFile::saveProblem(given.path(), given.fileName(),
                                           !getStrCurrent(kPerformanceEditBufferData).isEmpty(), existing);
    if (refused != LibraryProblem::None)
        return fail(refused);
    const bool replacing = existing == LibraryFile::Existing::Replace;
    const QString target = replacing && QFileInfo::exists(path) ? resolvedPath(path) : path;
    const LibraryProblem written = writeLibrary(target, existing, reason);
    setProblem(problem, written);
    return written == LibraryProblem::None;
}

LibraryProblem ModelMemAPI::fetchForSave()
{
    // With Auto Sync the file keeps what the instrument holds now.
    if (connectionState() != kOnline || !isAutomaticSendReceive() || !m_manager)
        return LibraryProblem::None;
    ModelCommunicationManager *manager = m_manager.get();
    setSynchronousHandling(true);
    waitWhileCommunicating(5000);
    const quint64 before = manager->receivedPerformanceCount();
    if (manager->requestPerformance()) {
        waitUntil([manager] { return manager->isPendingStepDone(kAnalysisPerformanceHeader); }, 1000);
        // A slow link may take longer than that for the whole performance: the wait goes on
        // while bytes keep arriving, and ends after that long without any (or when the link's
        // own watchdog ends the transfer).
        const auto footer = [manager] { return manager->isPendingStepDone(kAnalysisPerformanceFooter); };
        qint64 arrived = manager->receivedBytes();
        while (!waitUntil(footer, kFetchQuietMs)) {
            const qint64 now = manager->receivedBytes();
            if (now == arrived)
                break;
            arrived = now;
        }
    }
    setSynchronousHandling(false);
    // Asked for and not received (no answer, a damaged one, the link gone): what the program
    // holds is not what the user meant to save.
    return manager->receivedPerformanceCount() != before ? LibraryProblem::None : LibraryProblem::FetchFailed;
}

LibraryProblem ModelMemAPI::writeLibrary(const QString &path, LibraryFile::Existing existing, QString *reason)
{
    // Written beside the target and put in its place only when complete, so a failed save
    // leaves an earlier file as it was. A save that keeps what is there puts its file under the
    // name only while the name is still free.
    const bool keep = existing == LibraryFile::Existing::Keep;
    QSaveFile replacing(path);
    ExclusiveSaveFile creating(path);
    QIODevice &file = keep ? creating.device() : static_cast<QIODevice &>(replacing);
    const auto systemWords = [&] { return keep ? creating.errorString() : replacing.errorString(); };
    // Unbuffered: Qt 5's commit ignores a failure of its final flush, so every write must
    // reach the file while its outcome can still be checked.
    if (!(keep ? creating.open() : replacing.open(QIODevice::WriteOnly | QIODevice::Unbuffered))) {
        if (reason)
            *reason = systemWords();
        return LibraryProblem::WriteFailed;
    }
    // Building the records clears the unsaved-changes marks; a file that did not get written
    // must not let the program quit without asking.
    const qint32 generalMark = getIntCurrent(kGeneralEditFlagForApp);
    const qint32 performanceMark = getIntCurrent(kPerformanceDataEditFlag);
    const auto failed = [&](LibraryProblem problem) {
        setIntCurrent(kPerformanceDataEditFlag, performanceMark);
        setIntCurrent(kGeneralEditFlagForApp, generalMark);
        return problem;
    };
    QByteArray records;
    {
        QDataStream stream(&records, QIODevice::WriteOnly);
        LibraryFile::prepareStream(stream);
        prepareSave(stream, LibraryFile::kFlagMask, {});
        saveCurrentValues(stream, LibraryFile::kFlagMask, {});
        finishSave(stream, LibraryFile::kFlagMask, {});
    }
    errno = 0;
    if (!LibraryFile::write(file, records)) {
        const int error = errno;
        if (reason)
            *reason = ExclusiveSaveFile::writeCause(error, file);
        if (!keep)
            replacing.cancelWriting();
        return failed(LibraryProblem::WriteFailed);
    }
    if (!(keep ? creating.commit() : replacing.commit())) {
        if (reason)
            *reason = systemWords();
        return failed(keep && creating.nameTaken() ? LibraryProblem::Exists : LibraryProblem::WriteFailed);
    }
    return LibraryProblem::None;
}

void ModelMemAPI::loadCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId>)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    LibraryFile::Record record;
    // A record cut short ends the walk; it is not applied.
    while (LibraryFile::readRecord(stream, &record)) {
        const ParamId id = record.id;
        const bool excluded = m_excludedIds.contains(id);
        if (isIntParam(id)) {
            if (record.payload.size() != 4 || excluded || (intRecord(id)->flags & flagMask) != 0)
                continue;
            QDataStream payload(record.payload);
            qint32 value = 0;
            payloadStream(payload, stream) >> value;
            setIntCurrent(id, value, true);
        } else if (isDblParam(id)) {
            if (record.payload.size() != 8 || excluded || (dblRecord(id)->flags & flagMask) != 0)
                continue;
            QDataStream payload(record.payload);
            double value = 0.0;
            payloadStream(payload, stream) >> value;
            setDblCurrent(id, value, true);
        } else if (isStrParam(id) && !excluded) {
            setStrCurrent(id, LibraryFile::recordText(id, record.payload));
        }
    }
}

void ModelMemAPI::saveCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId>)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const auto takesPart = [&](ParamId id, qint32 flags) {
        return (flags & flagMask) == 0 && !m_excludedIds.contains(id);
    };
    forEachIntRecord([&](ParamId id, const IntRecord &r) {
        if (takesPart(id, r.flags))
            stream << qint32(id) << qint32(4) << r.currentValue;
    });
    const QDataStream::FloatingPointPrecision precision = stream.floatingPointPrecision();
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    forEachDblRecord([&](ParamId id, const DblRecord &r) {
        if (takesPart(id, r.flags))
            stream << qint32(id) << qint32(8) << r.currentValue;
    });
    stream.setFloatingPointPrecision(precision);
    for (const ParamId id : getParamIds()) {
        if (!isStrParam(id) || m_excludedIds.contains(id))
            continue;
        const QByteArray bytes = LibraryFile::textPayload(id, getStrCurrent(id));
        stream << qint32(id) << qint32(bytes.size());
        stream.writeRawData(bytes.constData(), bytes.size());
    }
}

void ModelMemAPI::prepareLoad(QDataStream &, qint32, QList<ParamId>)
{
    m_lastLoadNotes.clear();
    setIntCurrent(kGeneralEditFlagForApp, 0);
    m_suppressEditMark = true;
    setIntCurrent(kPerformanceDataEditFlag, 0);
    // A transfer still running finishes before the file's values replace the current ones.
    setSynchronousHandling(true);
    waitWhileCommunicating(5000);
    setSynchronousHandling(false);
}

void ModelMemAPI::finishLoad(QDataStream &, qint32, QList<ParamId>)
{
    // The instrument the file names, or none when it is not connected; never without a word.
    const QString named = getStrCurrent(kDeviceName);
    const int device = deviceIndexOf(named);
    if (device == 0 && !named.isEmpty() && deviceNames().value(0) != named && currentDeviceIndex() > 0)
        m_lastLoadNotes
            << tr("The file names the instrument \"%1\", which is not connected, so no instrument "
                  "is chosen now.")
                   .arg(DisplayText::printable(named));
    setSynchronousHandling(device > 0);
    selectDevice(device);
    m_lastFileResult = kFileNoMessage;

    const bool formatOk = isKnownFileFormat(getIntCurrent(kFileFormatVersion));
    const qint32 protocol = getIntCurrent(kProtocolVersion);
    const int protocolCheck = protocol != 0 ? checkProtocolVersion(protocol) : 0;
    if (!formatOk || protocolCheck != 0) {
        setIntCurrent(kAutomaticSendReceive, 0);
        m_lastFileResult = protocolCheck == 2 ? kFileUnknownVersion : kFileNewerVersion;
    }

    if (device > 0 && m_manager) {
        ModelCommunicationManager *manager = m_manager.get();
        waitUntil([manager] { return manager->isFirmwareVersionReceived(); }, 1000);
        setSynchronousHandling(false);
        bool sent = false;
        bool notReady = false;
        if (manager->isCompatibleProtocolVersionWithDevice(protocol)) {
            if (!formatOk || !isAutomaticSendReceive()) {
                sent = true; // nothing to send
            } else if (!waitUntil([this] { return connectionState() == kOnline; }, 1000)) {
                notReady = true;
            } else {
                bool damaged = false;
                manager->sendPerformance(&damaged);
                // Refused before anything left: the load says so (the send turned Auto Sync off).
                if (damaged)
                    m_lastFileResult = kResultPerformanceDamaged;
                sent = true;
            }
        }
        // Auto Sync goes off below: a load that meant to send says why it did not.
        if (notReady)
            m_lastLoadNotes << (statusMessageResult() == kStatusBusy
                                    ? tr("The instrument was busy, so the performance was not sent.")
                                    : tr("The instrument was not ready, so the performance was not sent."))
                            << tr("Auto Sync is now off.");
        if (!sent)
            setIntCurrent(kAutomaticSendReceive, 0);
    }
    setSynchronousHandling(false);
    m_suppressEditMark = false;
}

void ModelMemAPI::prepareSave(QDataStream &, qint32, QList<ParamId>)
{
    // The instrument's performance was fetched before the file was opened (fetchForSave), so
    // that a failed fetch leaves the file and the unsaved-changes mark alone.
    m_lastFileResult = kFileNoMessage;
    setIntCurrent(kGeneralEditFlagForApp, 0);
    m_suppressEditMark = true;
    setIntCurrent(kFileFormatVersion, currentFileFormatVersion());
}

void ModelMemAPI::finishSave(QDataStream &, qint32, QList<ParamId>)
{
    setIntCurrent(kPerformanceDataEditFlag, 0);
    m_suppressEditMark = false;
}
