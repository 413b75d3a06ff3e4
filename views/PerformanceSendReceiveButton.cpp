/*
 * Paints the send and receive buttons by hand: a rounded outline, the computer and instrument
 * icons centred vertically, a white arrow between them, then a veil when pressed or disabled and
 * the focus ring on top. Return and Enter click the button through ReturnKey; other keys go to
 * QPushButton.
 */
#include "views/PerformanceSendReceiveButton.h"

#include "views/AccessibleControl.h"
#include "views/FocusRing.h"
#include "views/Picture.h"
#include "views/ReturnKey.h"
#include "views/ViewStyle.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {
const QColor kOutline(Qt::black);
constexpr int kOutlineWidth = 2;
constexpr qreal kCornerRadius = 4;
constexpr int kComputerX = 28;
constexpr int kDeviceX = 131;
const QColor kArrow(Qt::white);
const QColor kDisabledVeil(66, 69, 66, 196);

// Both arrows span y 23 to 53 around y 38, half the 74-pixel button height; the receive arrow is
// the send arrow mirrored about x 97 (84 becomes 110, 114 becomes 80).
const QPolygon kSendArrow({QPoint(84, 30), QPoint(99, 30), QPoint(99, 23), QPoint(114, 38), QPoint(99, 53),
                           QPoint(99, 46), QPoint(84, 46)});
const QPolygon kReceiveArrow({QPoint(110, 30), QPoint(95, 30), QPoint(95, 23), QPoint(80, 38), QPoint(95, 53),
                              QPoint(95, 46), QPoint(110, 46)});

} // namespace

PerformanceSendReceiveButton::PerformanceSendReceiveButton(QWidget *parent, bool isSend)
    : QPushButton(parent), m_isSend(isSend)
{
    // Tab focus only: a mouse click does not give the button the focus.
    setFocusPolicy(Qt::TabFocus);
    // The pictures say it: from the computer to the instrument, or back.
    AccessibleControl::setRole(this, QAccessible::PushButton);
    setAccessibleName(isSend ? tr("Send to instrument") : tr("Receive from instrument"));
    setAccessibleDescription(isSend ? tr("Sends the performance from the computer to the instrument.")
                                    : tr("Receives the instrument's current performance into the computer."));
}

void PerformanceSendReceiveButton::keyPressEvent(QKeyEvent *event)
{
    if (ReturnKey::pressesButton(this, event)) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PerformanceSendReceiveButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();
    // Inset by one pixel so the 2-pixel pen, centred on the path, stays inside the widget.
    const QRectF frame(1, 1, w - 2, h - 2);
    painter.setPen(QPen(kOutline, kOutlineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(frame, kCornerRadius, kCornerRadius);

    const auto top = [h](const QPixmap &pixmap) {
        // Centres in logical pixels: the height is divided by the device pixel ratio, e.g. an
        // 80-pixel 2x image in a 74-pixel button gives (74 - 40) / 2 = 17.
        return int((h - pixmap.height() / pixmap.devicePixelRatio()) * 0.5);
    };
    // From the pixmap cache, for the screen the button is on now.
    const QPixmap computer = Picture::pixmap(QStringLiteral("icon_computer"), devicePixelRatioF());
    const QPixmap device = Picture::pixmap(QStringLiteral("icon_device"), devicePixelRatioF());
    painter.drawPixmap(kComputerX, top(computer), computer);
    painter.drawPixmap(kDeviceX, top(device), device);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kArrow);
    painter.drawPolygon(m_isSend ? kSendArrow : kReceiveArrow);

    // Pressed wins over disabled; the pressed veil follows the rounded frame, the disabled veil
    // covers the whole rectangle.
    if (isDown()) {
        QPainterPath path;
        path.addRoundedRect(frame, kCornerRadius, kCornerRadius);
        painter.fillPath(path, ViewStyle::kPressedVeil);
    } else if (!isEnabled()) {
        painter.fillRect(rect(), kDisabledVeil);
    }
    if (FocusRing::shows(this))
        FocusRing::paint(painter, rect(), kCornerRadius);
}
