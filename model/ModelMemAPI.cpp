#include "model/ModelMemAPI.h"

#include "model/ModelMemAPIAssistant.h"
#include "protocol/ModelCommunicationManager.h"
#include "songsmf/SongSmfConverter.h"
#include "usb/IUsbBulkDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <mutex>

namespace {
const QString kDeviceNameKey = QStringLiteral("DeviceName");
const QString kAutomaticSendReceiveKey = QStringLiteral("AutomaticSendReceiveState");

// A file name must fit the file system's 255 bytes, with room for "_9999.mid".
constexpr int kMaxFileBaseNameBytes = 240;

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

ModelMemAPI::ModelMemAPI(std::unique_ptr<IUsbBulkDriver> driver)
    : m_exportFolder(ExportFolder::forCurrentUser()),
      m_invalidNameChars(QStringLiteral("^\\.|[\\\\/:*?\"<>|\u00A5]"), Qt::CaseSensitive, QRegExp::RegExp),
      m_leadingSpaces(QStringLiteral("^ +"), Qt::CaseSensitive, QRegExp::RegExp)
{
    registerParameters(this);
    // Every parameter exists now: worker threads may read them, and the lock the store holds
    // while parameters are declared must not be held while the communication manager starts
    // (its threads take their own locks first and the store's after).
    MemAPI::completeRegistration();

    m_lastFileResult = 12;
    for (ParamId id = 0; id <= kGeneralEditFlagForApp; ++id)
        m_excludedIds.append(id);

    m_settings = std::make_unique<QSettings>(QStringLiteral("Korvel"), QStringLiteral("Quorvane"));
    m_manager = std::make_unique<ModelCommunicationManager>(this, std::move(driver));
    m_assistants.clear();

    const int index = deviceNames().indexOf(settingValue(kDeviceNameKey).toString());
    // Start-up choices are restored, not edits: they leave the unsaved-changes mark alone.
    m_suppressEditMark = true;
    selectDevice(index < 0 ? 0 : index);
    setIntCurrent(kAutomaticSendReceive, settingValue(kAutomaticSendReceiveKey).toInt(), false);
    m_suppressEditMark = false;

    m_exportFolder.removeMidiFiles();
}

ModelMemAPI::~ModelMemAPI()
{
    m_manager.reset();  // stops the link and every thread that could still call in
    m_settings.reset(); // pending settings reach storage
    m_assistants.clear();
    m_excludedIds.clear();
    m_exportFolder.removeMidiFiles();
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
            m_lastFileResult = 12;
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

QVariant ModelMemAPI::settingValue(const QString &key) const
{
    return m_settings->value(key, settingDefault(key));
}

void ModelMemAPI::setSettingValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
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

bool ModelMemAPI::waitWhileCommunicating(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (getIntCurrent(kCommunicationState) != 0) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(100);
    }
    return true;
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
    return m_songList.read(block);
}

QList<SongList::Entry> ModelMemAPI::songList()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return m_songList.entries();
}

int ModelMemAPI::sortMode()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return m_songList.sortMode();
}

void ModelMemAPI::setSortMode(int mode)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    m_songList.setSortMode(mode);
}

QString ModelMemAPI::songName(int songNumber, bool *found)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    const SongList::Entry *entry = m_songList.findByNumber(songNumber);
    setResult(found, entry != nullptr);
    return entry ? entry->name : QString();
}

QString ModelMemAPI::lastExportPath()
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    return m_lastExportPath;
}

QString ModelMemAPI::songFileBaseName(const QString &songName, int songNumber) const
{
    QString name = songName;
    name.remove(m_leadingSpaces);
    if (name.isEmpty())
        return QStringLiteral("NewSong%1").arg(int(quint8(songNumber)) + 1);
    // Separators are replaced and a leading dot too, so the name stays inside the folder and
    // visible; it is cut to what a file name can hold.
    name.replace(m_invalidNameChars, QStringLiteral("_"));
    return truncatedToUtf8Bytes(name, kMaxFileBaseNameBytes);
}

bool ModelMemAPI::exportSong(int songNumber, const QByteArray &data)
{
    std::lock_guard<std::recursive_mutex> guard(lock());
    m_exportFolder.removeMidiFiles();
    m_lastExportPath.clear();
    if (data.isEmpty())
        return false;
    const SongList::Entry *entry = m_songList.findByNumber(songNumber);
    if (!entry)
        return false;
    const QString baseName = songFileBaseName(entry->name, songNumber);
    if (!m_exportFolder.prepare())
        return false;
    const QString fileName = m_exportFolder.freeFileName(baseName);
    if (fileName.isEmpty())
        return false;
    const QString path = m_exportFolder.path() + QLatin1Char('/') + fileName;
    if (SongSmfConverter::convert(data.constData(), data.size(), path) != 0) {
        QFile::remove(path);
        return false;
    }
    m_lastExportPath = path;
    return true;
}

bool ModelMemAPI::loadLibrary(const QString &)
{
    forEachAssistant([](ModelMemAPIAssistant *a) { a->libraryFileLoaded(0x1000D); });
    return false;
}

bool ModelMemAPI::saveLibrary(const QString &)
{
    return false;
}
