/*
 * Declares the Recall page as both a widget and a model assistant: the overrides receive the
 * model's notifications, the slots take the page's own button clicks, and the accessors hand out
 * its child labels and buttons.
 */
#pragma once

#include "model/ModelMemAPIAssistant.h"

#include <QWidget>

class DaisyButton;
class MessageView;
class PerformanceSendReceiveButton;
class TextLabel;

// The "Recall" page: the performance the program holds (its name and when it was received),
// sending it to the instrument, receiving the instrument's, and the "Auto Sync" switch.
class PerformanceRecallView : public QWidget, public ModelMemAPIAssistant
{
    Q_OBJECT

public:
    // model must outlive the page, as the destructor calls removeAssistant on it.
    PerformanceRecallView(QWidget *parent, ModelMemAPI *model, MessageView *messageView);
    ~PerformanceRecallView() override;

    void connectionStateChanged(int state) override;
    void performanceDataEditFlagChanged(int value) override;
    void performanceNameChanged(const QString &name) override;
    void performanceDataAcquisitionDateChanged(const QString &date) override;
    void automaticSendReceiveChanged(bool on) override;

    // The returned widgets are children of the page and are destroyed with it; callers must not
    // delete them.
    TextLabel *nameLabel() const { return m_nameLabel; }
    TextLabel *receivedAtLabel() const { return m_receivedAtLabel; }
    TextLabel *dateLabel() const { return m_dateLabel; }
    PerformanceSendReceiveButton *sendButton() const { return m_sendButton; }
    PerformanceSendReceiveButton *receiveButton() const { return m_receiveButton; }
    DaisyButton *autoButton() const { return m_autoButton; }

public slots:
    void sendButtonClicked();
    void receiveButtonClicked();
    void autoButtonToggled(bool checked);

private:
    void showName(const QString &name);
    void updateButtons(int connectionState);
    void updateStatus();

    MessageView *m_messageView;
    TextLabel *m_nameLabel;
    TextLabel *m_receivedAtLabel;
    TextLabel *m_dateLabel;
    PerformanceSendReceiveButton *m_sendButton;
    PerformanceSendReceiveButton *m_receiveButton;
    DaisyButton *m_autoButton;
};
