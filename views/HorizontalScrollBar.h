#pragma once

#include <QRectF>
#include <QScrollBar>
#include <QStyle>

class HorizontalScrollBarButton;

// The horizontal scroll bar of the song list: two arrow buttons that page, a flat groove and
// a rounded handle. Pressing, paging and dragging follow the handle as painted.
class HorizontalScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit HorizontalScrollBar(QWidget *parent);

    static constexpr int kButtonWidth = 28;

    // The handle as painted; width 0 when there is nothing to scroll.
    QRectF handleGeometry() const;
    // What a press at pos hits: the page areas either side of the handle, or the handle.
    QStyle::SubControl hitTest(const QPoint &pos) const;

    HorizontalScrollBarButton *leftButton() const { return m_leftButton; }
    HorizontalScrollBarButton *rightButton() const { return m_rightButton; }

public slots:
    void buttonClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    HorizontalScrollBarButton *m_leftButton;
    HorizontalScrollBarButton *m_rightButton;
};
