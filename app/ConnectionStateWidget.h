#pragma once

#include "views/DrawnTextSource.h"

#include <QLabel>

// The link state in the window's top left corner: "Offline", "Not Ready" or "Online" in a
// rounded frame of the state's colour.
class ConnectionStateWidget : public QLabel, public DrawnTextSource
{
    Q_OBJECT

public:
    explicit ConnectionStateWidget(QWidget *parent);

    void setState(int state);
    int state() const { return m_state; }

    static QColor stateColor(int state);
    static QString stateText(int state);
    QVector<Text> drawnTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_state = 0;
};
