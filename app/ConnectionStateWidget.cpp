/*
 * Shows the link state as centred text inside a one-pixel rounded outline, both drawn in a colour
 * chosen by the integer state. State 1 is "Not Ready" in the accent colour, state 2 is "Online",
 * and any other value is "Offline" in dimmed text. drawnTexts is the only source of the painted
 * text. setState keeps the accessible name in step with the state.
 */
#include "app/ConnectionStateWidget.h"

#include "views/AccessibleControl.h"
#include "views/ViewStyle.h"

#include <QPainter>

namespace {
const QColor kOnlineColor(117, 156, 236);
constexpr int kPixelSize = 19;
constexpr qreal kCornerRadius = 0.5;
} // namespace

ConnectionStateWidget::ConnectionStateWidget(QWidget *parent) : QLabel(parent)
{
    QFont f = font();
    f.setPixelSize(kPixelSize);
    setFont(f);
    // A status line a screen reader reads by its state's name.
    AccessibleControl::setRole(this, QAccessible::StatusBar);
    setAccessibleName(stateText(m_state));
}

// Any value other than 1 or 2, negative ones included, gets the dimmed colour.
QColor ConnectionStateWidget::stateColor(int state)
{
    switch (state) {
    case 1:
        return ViewStyle::kAccent;
    case 2:
        return kOnlineColor;
    default:
        return ViewStyle::kDimmedText;
    }
}

QString ConnectionStateWidget::stateText(int state)
{
    switch (state) {
    case 1:
        return tr("Not Ready");
    case 2:
        return tr("Online");
    default:
        return tr("Offline");
    }
}

void ConnectionStateWidget::setState(int state)
{
    // The widget repaints on every call, but a screen reader is told only of a real change, so
    // repeating the same state is not announced again.
    const bool changed = state != m_state;
    m_state = state;
    update();
    if (changed) {
        setAccessibleName(stateText(state));
        AccessibleControl::nameChanged(this);
    }
}

void ConnectionStateWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor color = stateColor(m_state);
    painter.setPen(color);
    // The half-pixel inset puts the one-pixel line on pixel centres, so it stays sharp and inside
    // the widget.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), kCornerRadius, kCornerRadius);
    for (const Text &drawn : drawnTexts())
        painter.drawText(drawn.box, drawn.flags, drawn.text);
}

QVector<DrawnTextSource::Text> ConnectionStateWidget::drawnTexts() const
{
    return {{stateText(m_state), rect(), Qt::AlignCenter}};
}
