#pragma once

#include "views/DrawnTextSource.h"

#include <QBasicTimer>
#include <QPointer>
#include <QWidget>

#include <functional>

class DaisyButton;

// Covers the whole window while a transfer runs: it keeps clicks from the pages below, shows
// the wait cursor, and once the transfer has taken longer than a second, how far it has come.
class BusyOverlay : public QWidget, public DrawnTextSource
{
    Q_OBJECT

public:
    // progressText says how far the running transfer is, as the overlay shows it.
    BusyOverlay(QWidget *parent, std::function<QString()> progressText);

    // Raised and shown while busy; the progress follows after kProgressDelayMs.
    void setBusy(bool busy);
    // For a task that can stop between its steps: a Cancel button (and Escape) calls cancel
    // once. Cleared when the overlay goes.
    void setCancelAction(std::function<void()> cancel);
    DaisyButton *cancelButton() const { return m_cancelButton; }
    // What the overlay shows now; empty during the first second.
    const QString &shownText() const { return m_text; }
    QVector<Text> drawnTexts() const override;
    // Where the focus was when the transfer began.
    QWidget *focusBefore() const { return m_focusBefore; }

    static constexpr int kProgressDelayMs = 1000;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void refresh();
    void cancel();

    std::function<QString()> m_progressText;
    QBasicTimer m_delay;
    QBasicTimer m_refresh;
    QString m_text;
    // Where the focus was when the transfer began; it goes back there after.
    QPointer<QWidget> m_focusBefore;
    bool m_busy = false;
    std::function<void()> m_cancel;
    DaisyButton *m_cancelButton;
};
