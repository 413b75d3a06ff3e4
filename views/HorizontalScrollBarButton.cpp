/*
 * Draws a filled triangle near its own end of the bar, with its tip toward the outer edge. While
 * the button is held down, a pressed veil covers the whole button. A disabled button paints
 * nothing at all.
 */
#include "views/HorizontalScrollBarButton.h"

#include "views/AccessibleControl.h"
#include "views/ViewStyle.h"

#include <QPainter>
#include <QPolygon>

namespace {
const QColor kArrowColor(138, 138, 138);
constexpr int kArrowHeight = 12;
constexpr int kArrowBase = 18; // distance of the arrow's flat side from the outer edge
constexpr int kArrowTip = 6;   // distance of its tip
} // namespace

HorizontalScrollBarButton::HorizontalScrollBarButton(QWidget *parent, bool isLeft)
    : QPushButton(parent), m_isLeft(isLeft)
{
    // Screen readers get the push-button role and a name for each direction.
    AccessibleControl::setRole(this, QAccessible::PushButton);
    setAccessibleName(isLeft ? tr("Scroll left") : tr("Scroll right"));
}

void HorizontalScrollBarButton::paintEvent(QPaintEvent *)
{
    if (!isEnabled())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int h = height();
    const int w = width();
    // Centres the 12-pixel arrow vertically: a button 24 high gives top 6 and the tip at y 12.
    const int top = (h - kArrowHeight) / 2;
    QPolygon arrow;
    if (m_isLeft)
        arrow << QPoint(kArrowBase, top) << QPoint(kArrowTip, h / 2)
              << QPoint(kArrowBase, top + kArrowHeight);
    else
        arrow << QPoint(w - kArrowBase, top) << QPoint(w - kArrowTip, h / 2)
              << QPoint(w - kArrowBase, top + kArrowHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kArrowColor);
    painter.drawPolygon(arrow);
    // The veil is painted after the arrow, so it darkens the arrow too.
    if (isDown())
        painter.fillRect(rect(), ViewStyle::kPressedVeil);
}
