#pragma once

#include <QString>

class ModelMemAPI;

// What a view hears of the model: one call per parameter change or model event that
// concerns views, always on the GUI thread. Every operation does nothing by default.
// A view registers with ModelMemAPI::addAssistant and leaves with removeAssistant.
class ModelMemAPIAssistant
{
public:
    explicit ModelMemAPIAssistant(ModelMemAPI *model = nullptr) : m_model(model) {}

    virtual void connectionStateChanged(int) {}
    virtual void communicationStateChanged(int) {}
    virtual void communicationResultChanged(int) {}
    virtual void statusMessageResultChanged(int) {}
    virtual void firmwareVersionChanged(const QString &) {}
    virtual void generalEditFlagForAppChanged(int) {}
    virtual void performanceDataEditFlagChanged(int) {}
    virtual void deviceListChanged() {}
    virtual void deviceSelected() {}
    virtual void performanceNameChanged(const QString &) {}
    virtual void performanceDataAcquisitionDateChanged(const QString &) {}
    virtual void automaticSendReceiveChanged(bool) {}
    virtual void libraryFileLoaded(int) {}

protected:
    // Not deleted through this interface: views own themselves through the widget tree.
    ~ModelMemAPIAssistant() = default;

    ModelMemAPI *model() const { return m_model; }
    void setModel(ModelMemAPI *model) { m_model = model; }

private:
    ModelMemAPI *m_model;
};
