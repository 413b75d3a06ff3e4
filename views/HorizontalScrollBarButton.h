#pragma once

#include <QPushButton>

// An arrow button at one end of the program's horizontal scroll bar.
class HorizontalScrollBarButton : public QPushButton
{
    Q_OBJECT

public:
    HorizontalScrollBarButton(QWidget *parent, bool isLeft);

    bool isLeft() const { return m_isLeft; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isLeft;
};
