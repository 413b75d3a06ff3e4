#pragma once

#include <QPushButton>

// The Recall page's send and receive buttons: the computer and the instrument with an arrow
// between them, pointing where the performance goes.
class PerformanceSendReceiveButton : public QPushButton
{
    Q_OBJECT

public:
    PerformanceSendReceiveButton(QWidget *parent, bool isSend);

    bool isSend() const { return m_isSend; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_isSend;
};
