#pragma once

#include "model/ModelMemAPIAssistant.h"

#include <QWidget>

class DaisyButton;
class DeviceSelector;
class TextLabel;

// The "Setup" page: which instrument to talk to, its firmware version, why the link is not
// ready when it is not, and the program's version.
class SettingsView : public QWidget, public ModelMemAPIAssistant
{
    Q_OBJECT

public:
    SettingsView(QWidget *parent, ModelMemAPI *model, void *host, QWidget *popupParent);
    ~SettingsView() override;

    void connectionStateChanged(int state) override;
    void statusMessageResultChanged(int result) override;
    void firmwareVersionChanged(const QString &text) override;
    void deviceListChanged() override;
    void deviceSelected() override;

    DeviceSelector *deviceSelector() const { return m_deviceSelector; }
    TextLabel *firmwareValue() const { return m_firmwareValue; }
    TextLabel *messageLabel() const { return m_messageLabel; }
    DaisyButton *backUpButton() const { return m_backUpButton; }
    DaisyButton *restoreButton() const { return m_restoreButton; }

    static QString legalNotice();

signals:
    // "Back Up..." and "Restore..." were pressed; the window asks where and runs them.
    void backUpRequested();
    void restoreRequested();

public slots:
    void deviceSelectionChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void reloadSelector();
    void showMessageFor(int connectionState);
    void refreshFirmwareValue();
    void enableTransferButtons(int connectionState);

    void *m_host;
    DeviceSelector *m_deviceSelector;
    TextLabel *m_firmwareCaption;
    TextLabel *m_firmwareValue;
    TextLabel *m_messageLabel;
    DaisyButton *m_backUpButton;
    DaisyButton *m_restoreButton;
    bool m_selectionInProgress = false;
    int m_repaintTimer = 0;
};
