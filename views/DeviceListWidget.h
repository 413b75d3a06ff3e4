/*
 * Declares the list shown while the device selector is open, which keeps a pointer to its selector
 * and handles key presses, mouse presses and focus loss.
 */
#pragma once

#include <QListWidget>

class DeviceSelector;

// The open drop-down of the device selector.
class DeviceListWidget : public QListWidget
{
    Q_OBJECT

public:
    DeviceListWidget(QWidget *parent, DeviceSelector *selector);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    DeviceSelector *m_selector;
};
