/*
 * Paints one tile: a fill with a one-pixel border, a drag icon centred vertically at the right,
 * and the name elided into a band that stops short of the icon. The painted text comes from
 * drawnTexts. The current tile adds the focus ring only while the nearest ancestor that accepts
 * focus is showing one.
 */
#include "views/SongItemWidget.h"

#include "views/AccessibleControl.h"
#include "views/FocusRing.h"
#include "views/Picture.h"
#include "views/ViewStyle.h"

#include <QPainter>

namespace {
const QColor kFill(25, 47, 58);
const QColor kBorder(59, 78, 87);
constexpr int kIconRightMargin = 13;
constexpr int kTextLeft = 12;
constexpr int kTextBandShorter = 59;
constexpr int kPixelSize = 16;
} // namespace

SongItemWidget::SongItemWidget(QWidget *parent) : QLabel(parent)
{
    QFont f = font();
    f.setWeight(QFont::Normal);
    f.setPixelSize(kPixelSize);
    setFont(f);
    // A row of the song list, named by its song.
    AccessibleControl::setRole(this, QAccessible::ListItem);
}

void SongItemWidget::setCurrent(bool current)
{
    // Skips the repaint when nothing changes.
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void SongItemWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), kFill);
    painter.setPen(kBorder);
    // The half-pixel offset centres the one-pixel pen on the pixel grid, so the antialiased border
    // stays sharp.
    painter.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));

    const QPixmap icon = Picture::pixmap(QStringLiteral("icon_drag"), devicePixelRatioF());
    // Dividing by the pixmap's own ratio gives its size in logical pixels; for example, 48 device
    // pixels at ratio 2 is 24.
    const qreal iconWidth = icon.width() / icon.devicePixelRatio();
    const qreal iconHeight = icon.height() / icon.devicePixelRatio();
    // On a 200-wide tile with a 24-wide icon, the icon's left edge is at 200 - 24 - 13 = 163.
    painter.drawPixmap(QPointF(w - iconWidth - kIconRightMargin, (h - iconHeight) / 2), icon);

    painter.setPen(ViewStyle::kSongText);
    for (const Text &drawn : drawnTexts())
        painter.drawText(drawn.box, drawn.flags, drawn.text);
    // The list has the focus (the tiles themselves never take it).
    const QWidget *list = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    while (list && !list->focusPolicy())
        list = list->parentWidget();
    if (m_current && list && FocusRing::shows(list))
        FocusRing::paint(painter, rect());
}

QVector<DrawnTextSource::Text> SongItemWidget::drawnTexts() const
{
    // On a 200-wide tile the band covers x 12 to 153 (width 141), which ends 10 pixels before the
    // icon at 163.
    const QRect band(kTextLeft, 0, width() - kTextBandShorter, height());
    return {{fontMetrics().elidedText(text(), Qt::ElideRight, band.width()), band,
             Qt::AlignLeft | Qt::AlignVCenter}};
}
