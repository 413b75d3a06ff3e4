#pragma once

#include <QPointer>
#include <QWidget>

class DeviceSelector;

// A transparent layer over the whole window that holds the open device list: a press on it
// outside the list closes the list. It gives the keyboard focus back when it hides.
class DeviceListBackgroundView : public QWidget
{
    Q_OBJECT

public:
    DeviceListBackgroundView(QWidget *parent, DeviceSelector *selector);

    void open();
    void close();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    DeviceSelector *m_selector;
    QPointer<QWidget> m_focusBefore;
};
