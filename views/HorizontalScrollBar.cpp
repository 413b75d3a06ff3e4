/*
 * Paints a scroll bar whose handle size and place come from handleGeometry(), with two child arrow
 * buttons at the ends that move the value by a page. It also installs HorizontalScrollBarStyle so
 * that QScrollBar's own mouse handling asks the same geometry. resizeEvent places the buttons, and
 * handleGeometry reads their positions to find the groove, so the groove follows each resize.
 */
#include "views/HorizontalScrollBar.h"

#include "views/HorizontalScrollBarButton.h"
#include "views/HorizontalScrollBarStyle.h"
#include "views/ViewStyle.h"

#include <QPainter>
#include <QResizeEvent>

namespace {
const QColor kHandle(138, 138, 138);
constexpr qreal kHandleInset = 3;
constexpr qreal kHandleRadius = 2;
} // namespace

HorizontalScrollBar::HorizontalScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
{
    // The standard mouse handling asks the style where things are; this one answers with
    // the geometry painted here.
    HorizontalScrollBarStyle *barStyle = new HorizontalScrollBarStyle();
    // setStyle does not take ownership, so parenting the style to the bar makes it die with the
    // bar.
    barStyle->setParent(this);
    setStyle(barStyle);

    m_leftButton = new HorizontalScrollBarButton(this, true);
    m_rightButton = new HorizontalScrollBarButton(this, false);
    // The buttons never take the focus, so clicking them leaves the focus where it was.
    m_leftButton->setFocusPolicy(Qt::NoFocus);
    m_rightButton->setFocusPolicy(Qt::NoFocus);
    connect(m_leftButton, &QPushButton::clicked, this, &HorizontalScrollBar::buttonClicked);
    connect(m_rightButton, &QPushButton::clicked, this, &HorizontalScrollBar::buttonClicked);
}

void HorizontalScrollBar::buttonClicked()
{
    // Both buttons share this slot and sender() tells them apart; setValue clamps the result to
    // the range.
    if (sender() == m_leftButton)
        setValue(value() - pageStep());
    else
        setValue(value() + pageStep());
}

void HorizontalScrollBar::resizeEvent(QResizeEvent *event)
{
    QScrollBar::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    // Each button fills the full height at its end, which leaves a groove w - 2*kButtonWidth wide.
    m_leftButton->setGeometry(0, 0, kButtonWidth, h);
    m_rightButton->setGeometry(w - kButtonWidth, 0, kButtonWidth, h);
}

QRectF HorizontalScrollBar::handleGeometry() const
{
    const qreal y = kHandleInset;
    const qreal height = this->height() - 2 * kHandleInset;
    const qreal range = qreal(maximum()) - minimum();
    // With nothing to scroll (maximum equal to minimum) the width is zero, and paintEvent skips
    // the handle.
    if (range <= 0)
        return QRectF(0, y, 0, height);
    const qreal grooveStart = m_leftButton->x() + m_leftButton->width();
    const qreal grooveLength = m_rightButton->x() - grooveStart;
    // The handle takes the page's share of page plus range: pageStep 10 and range 30 in a
    // 200-pixel groove give 10/40*200 = 50.
    const qreal handleWidth = pageStep() / (pageStep() + range) * grooveLength;
    // The rest of the groove is spread over the range: value 15 of 0..30 with that 50-pixel handle
    // gives grooveStart + 150*15/30 = grooveStart + 75.
    const qreal x = grooveStart + (grooveLength - handleWidth) * (value() - minimum()) / range;
    return QRectF(x, y, handleWidth, height);
}

QStyle::SubControl HorizontalScrollBar::hitTest(const QPoint &pos) const
{
    const QRectF handle = handleGeometry();
    // Only x is compared. A press left of the handle pages back, right of it pages forward, and
    // anything from its left to its right edge inclusive takes the handle.
    if (pos.x() < handle.left())
        return QStyle::SC_ScrollBarSubPage;
    if (pos.x() > handle.right())
        return QStyle::SC_ScrollBarAddPage;
    return QStyle::SC_ScrollBarSlider;
}

void HorizontalScrollBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ViewStyle::kListGround);
    const QRectF handle = handleGeometry();
    // A disabled bar, or one with nothing to scroll, shows only the flat ground.
    if (isEnabled() && handle.width() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHandle);
        painter.drawRoundedRect(handle, kHandleRadius, kHandleRadius);
    }
}
