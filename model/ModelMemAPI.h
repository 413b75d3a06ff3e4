#pragma once

#include "memapi/MemAPI.h"
#include "model/ModelParameters.h"
#include "model/ParamIds.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <memory>

class ModelCommunicationManager;
class ModelMemAPIAssistant;
class QSettings;

// The application model: the parameter store with the program's parameters, the saved
// settings, the views that observe it and its reactions to parameter changes. Changes reach
// views only when made (or re-announced) on the GUI thread; values set by worker threads are
// stored silently.
class ModelMemAPI : public MemAPI, public ModelParameters
{
public:
    struct PerformanceSummary
    {
        bool hasPerformance = false;
        QString name;
        QString date;
    };

    ModelMemAPI();
    ~ModelMemAPI() override;

    bool setIntCurrent(ParamId id, qint32 value, bool notifyFlag = true, bool *pResult = nullptr) override;
    void completeRegistration() override;
    void notifyParamChanged(ParamId id, bool notifyFlag) override;

    // Saved settings, with the defaults of the parameter table.
    QVariant settingValue(const QString &key) const;
    void setSettingValue(const QString &key, const QVariant &value);

    void addAssistant(ModelMemAPIAssistant *assistant);
    void removeAssistant(ModelMemAPIAssistant *assistant);

    // The instrument. Without a communication manager these answer neutrally.
    ModelCommunicationManager *manager() const { return m_manager; }
    QStringList deviceNames() const;
    int currentDeviceIndex() const;
    int deviceIndexOf(const QString &name) const;
    void selectDevice(int index);
    void notifyDeviceListChanged();
    bool requestSongList();
    bool requestSongData(int songNumber);
    // Sleeps in 100 ms steps until no transfer runs; false when timeoutMs passed first.
    bool waitWhileCommunicating(int timeoutMs);

    int communicationState() { return getIntCurrent(kCommunicationState); }
    int connectionState() { return getIntCurrent(kConnectionState); }
    int statusMessageResult() { return getIntCurrent(kStatusMessageResult); }
    int generalEditFlagForApp() { return getIntCurrent(kGeneralEditFlagForApp); }
    int performanceDataEditFlag() { return getIntCurrent(kPerformanceDataEditFlag); }
    bool isAutomaticSendReceive() { return getIntCurrent(kAutomaticSendReceive) == 1; }
    QString firmwareVersionString();
    bool currentPerformanceSummary(PerformanceSummary *summary);

    int lastFileResult() const { return m_lastFileResult; }
    const QString &exportFolder() const { return m_exportFolder; }

private:
    template <typename Call> void forEachAssistant(Call call);
    static bool onGuiThread();

    ModelCommunicationManager *m_manager = nullptr;
    QList<ModelMemAPIAssistant *> m_assistants;
    std::unique_ptr<QSettings> m_settings;
    QList<ParamId> m_excludedIds;
    QString m_exportFolder;
    bool m_suppressEditMark = false;
    int m_lastFileResult = 12;
};
