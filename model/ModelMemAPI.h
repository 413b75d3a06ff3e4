#pragma once

#include "memapi/MemAPI.h"
#include "model/ExportFolder.h"
#include "model/LibraryFile.h"
#include "model/LibraryProblem.h"
#include "model/ModelParameters.h"
#include "model/ParamIds.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <atomic>
#include <functional>
#include <memory>

class IUsbBulkDriver;
class ModelCommunicationManager;
class ModelMemAPIAssistant;
class QDataStream;
class QSettings;
class SongList;
struct SongListEntry;

// The application model: the parameter store with the program's parameters, the saved
// settings, the views that observe it and its reactions to parameter changes. Changes reach
// views only when made (or re-announced) on the GUI thread; values set by worker threads are
// stored silently.
class ModelMemAPI : public MemAPI, public ModelParameters
{
    Q_DECLARE_TR_FUNCTIONS(ModelMemAPI)

public:
    struct PerformanceSummary
    {
        bool hasPerformance = false;
        QString name;
        QString date;
    };

    // How far the running transfer is: bytes done and, for a send, the bytes in all (a
    // received performance announces no size: total 0).
    struct TransferProgress
    {
        qint64 done = 0;
        qint64 total = 0;
    };

    // Whether changed settings are saved. ReadOnly starts from the saved settings and keeps
    // every change in memory, for a one-off run that must leave the window's choices alone
    // however it ends and whatever runs beside it.
    enum class SettingsAccess { ReadWrite, ReadOnly };

    // The communication manager talks through driver; without one it lists no instrument.
    // Songs are exported into exportFolder, which keeps every file: a sequencer's session may
    // refer to it.
    explicit ModelMemAPI(std::unique_ptr<IUsbBulkDriver> driver,
                         const ExportFolder &exportFolder = ExportFolder::forCurrentUser(),
                         SettingsAccess settingsAccess = SettingsAccess::ReadWrite);
    // No instrument; the user's export folder and settings.
    ModelMemAPI();
    ~ModelMemAPI() override;

    bool setIntCurrent(ParamId id, qint32 value, bool notifyFlag = true, bool *pResult = nullptr) override;
    void completeRegistration() override;
    // Library records: the model's own excluded ids replace the argument; the performance bulk
    // travels byte for byte (Latin-1), other texts as UTF-8. Both hold the store's lock.
    void loadCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds) override;
    void saveCurrentValues(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds) override;
    void notifyParamChanged(ParamId id, bool notifyFlag) override;

    // Around the records of a library load or save; the arguments are those of the record
    // transfer and are not used.
    virtual void prepareLoad(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds);
    virtual void finishLoad(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds);
    virtual void prepareSave(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds);
    virtual void finishSave(QDataStream &stream, qint32 flagMask, QList<ParamId> excludedIds);

    // Saved settings, with the defaults of the parameter table.
    QVariant settingValue(const QString &key) const;
    void setSettingValue(const QString &key, const QVariant &value);

    void addAssistant(ModelMemAPIAssistant *assistant);
    void removeAssistant(ModelMemAPIAssistant *assistant);

    // The instrument. Without a communication manager these answer neutrally.
    ModelCommunicationManager *manager() const { return m_manager.get(); }
    QStringList deviceNames() const;
    // The name that stands for no instrument in deviceNames() and in the saved choice.
    static QString noDeviceName();
    int currentDeviceIndex() const;
    int deviceIndexOf(const QString &name) const;
    void selectDevice(int index);
    void notifyDeviceListChanged();
    bool requestSongList();
    bool requestSongData(int songNumber);
    // Sleeps in 100 ms steps until no transfer runs; false when timeoutMs passed first.
    bool waitWhileCommunicating(int timeoutMs);
    TransferProgress transferProgress() const;
    // What the link saw end its latest failed transfer, in a sentence ("The instrument sent a
    // damaged message."); empty when it saw nothing in particular.
    QString lastFailureCause() const;
    // "The connection to the instrument closed." while the chosen instrument's connection is
    // closed under the link (it was unplugged, or its port failed) and not opened again; empty
    // otherwise.
    QString connectionClosedCause() const;
    // What a result says to a person, a sentence a line: the result's message, and for a
    // failed transfer what the link saw. A transfer that failed for a known reason other than
    // time running out gives that reason in place of "Time out error.".
    QStringList resultLines(int result) const;
    // Why the link is not online, in the program's words where it has them.
    QString linkProblem();
    // A transfer's result code as one sentence (a plain one where the program shows none).
    QString transferProblem(int result) const;
    // Whether the latest failed or refused send turned Auto Sync off.
    bool autoSyncTurnedOffByLastFailure() const;

    int communicationState() { return getIntCurrent(kCommunicationState); }
    int connectionState() { return getIntCurrent(kConnectionState); }
    int statusMessageResult() { return getIntCurrent(kStatusMessageResult); }
    int generalEditFlagForApp() { return getIntCurrent(kGeneralEditFlagForApp); }
    int performanceDataEditFlag() { return getIntCurrent(kPerformanceDataEditFlag); }
    bool isAutomaticSendReceive() { return getIntCurrent(kAutomaticSendReceive) == 1; }
    QString firmwareVersionString();
    bool currentPerformanceSummary(PerformanceSummary *summary);

    int lastFileResult() const { return m_lastFileResult; }
    // What the latest load changed or left undone beyond its result, a sentence each: the
    // instrument the file names is not connected (so none is chosen now), or its performance
    // was not sent with Auto Sync on. Empty when there is nothing to tell.
    const QStringList &lastLoadNotes() const { return m_lastLoadNotes; }

    // Whether the caller runs on the thread of the application object, where views hear of
    // changes.
    static bool onGuiThread();

    // Library files: one performance each. Loading tells every assistant libraryFileLoaded.
    // With Auto Sync on, loading sends the performance to the instrument the file names and
    // saving first fetches the instrument's current performance; both wait a few seconds at
    // most for the instrument while this thread's events (but not the user's input) go on.
    // Either refuses while the other (or itself) is still running.
    bool loadLibrary(const QString &path, LibraryProblem *problem = nullptr);
    // A save replaces an existing file only once everything is written; a link is followed.
    // With LibraryFile::Existing::Keep it replaces nothing: it puts its file under the name
    // only when the name is still free once everything is written (else Exists). It writes
    // only where LibraryFile::saveProblem allows, and only a performance it has: nothing when
    // there is none, or when the fetch with Auto Sync failed. *reason is the system's word on
    // a failed write. Without fetch, what the model holds is saved as it is, Auto Sync or not.
    bool saveLibrary(const QString &path, LibraryProblem *problem = nullptr, QString *reason = nullptr,
                     LibraryFile::Existing existing = LibraryFile::Existing::Replace, bool fetch = true);
    bool isLibraryBusy() const { return m_libraryBusy; }

    // Why the saved settings are not used (their file is not a regular file), or empty. The
    // model then starts from the defaults and keeps every change in memory.
    const QString &settingsProblem() const { return m_settingsProblem; }
    // Told once when a settings file stops being a regular file while the program runs (it is
    // checked before every write, which then keeps the value in memory instead).
    void setSettingsProblemHandler(std::function<void(const QString &)> handler)
    {
        m_settingsProblemHandler = std::move(handler);
    }

    // Songs: the instrument's list and the export of one song into a Standard MIDI File.
    // The communication manager hands over decoded blocks; all of these hold the store's lock.
    bool readSongList(const QByteArray &block);
    // A song whose file is already in the export folder, byte for byte, is that file again; a
    // changed one gets a new name. lastExportPath() says which.
    bool exportSong(int songNumber, const QByteArray &data);
    QList<SongListEntry> songList();
    int sortMode();
    void setSortMode(int mode);
    // The name of the first song whose number equals songNumber taken as 8 bits.
    QString songName(int songNumber, bool *found = nullptr);
    QString lastExportPath();
    const QString &exportFolder() const { return m_exportFolder.path(); }
    // Whether a name holds a character no file name of the program may hold, or starts with a
    // dot: a separator, a character other systems refuse (\ : * ? " < > | and U+00A5).
    static bool hasInvalidNameChars(const QString &name);
    // The file name, without ".mid", under which a song of that name and number is exported.
    QString songFileBaseName(const QString &songName, int songNumber) const;

protected:
    // For a model that starts with a result to show (the window shows it at once).
    void setLastFileResult(int result) { m_lastFileResult = result; }

private:
    template <typename Call> void forEachAssistant(Call call);
    // The sentence for a ModelCommunicationManager::FailureCause; empty for none.
    static QString failureCauseText(int cause);
    LibraryProblem readLibrary(const QString &path);
    LibraryProblem fetchForSave();
    LibraryProblem writeLibrary(const QString &path, LibraryFile::Existing existing, QString *reason);
    void openSettings();
    void setSynchronousHandling(bool on);
    // Tests every 100 ms until done() or timeoutMs have passed. On the GUI thread the events
    // go on meanwhile, all but the user's input, which waits until the end.
    template <typename Done> static bool waitUntil(Done done, int timeoutMs);

    std::unique_ptr<ModelCommunicationManager> m_manager;
    QList<ModelMemAPIAssistant *> m_assistants;
    std::unique_ptr<QSettings> m_settings;
    // Settings changed in a ReadOnly model; they hide the saved values.
    QVariantHash m_unsavedSettings;
    SettingsAccess m_settingsAccess;
    QList<ParamId> m_excludedIds;
    std::unique_ptr<SongList> m_songList;
    ExportFolder m_exportFolder;
    // Read by the manager's threads while a load or save waits for them.
    std::atomic<bool> m_suppressEditMark{false};
    QString m_lastExportPath;
    int m_lastFileResult = 12; // no message
    QStringList m_lastLoadNotes;
    bool m_libraryBusy = false;
    QString m_settingsProblem;
    std::function<void(const QString &)> m_settingsProblemHandler;
    // The first settings file (the program's, or the organisation's beside it) that is there
    // but not a regular file or a link to one, said as a problem; empty when there is none.
    static QString settingsFileProblem();
};
