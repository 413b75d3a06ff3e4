/*
 * Draws the program's push button, either from four state pictures or, without pictures, as a flat
 * grey or red box, and then writes its text centred over it. Pictures come ready-made through
 * setPixmaps, or by name through setPictures. With a name, currentPixmap loads each state's
 * picture on first use, and loads it again whenever the cached one does not fit the screen's pixel
 * ratio. Each setter clears the other's source, so only one is in force. The text is drawn through
 * drawnTexts, and the focus ring is painted last, over everything.
 */
#include "views/DaisyButton.h"

#include "views/AccessibleControl.h"
#include "views/FocusRing.h"
#include "views/Picture.h"
#include "views/ReturnKey.h"
#include "views/ViewStyle.h"

#include <QKeyEvent>
#include <QPainter>

#include <iterator>

namespace {
const QColor kGreyFill(155, 155, 155);
const QColor kGreyText(59, 59, 59);
const QColor kRedFill(219, 99, 100);
const QColor kWhite(255, 255, 255);
const QColor kOutline(Qt::black);
// How much of its picture a button that cannot be pressed now shows.
constexpr qreal kDisabledOpacity = 0.45;
// Indexed by PictureState, so the order must stay Normal, Pressed, Off, OffPressed; the
// static_assert in currentPixmap checks only the count.
const char *const kSuffixes[] = {"", "_press", "_off", "_off_press"}; // by PictureState

QPixmap withRatio(const QPixmap &pixmap)
{
    QPixmap copy = pixmap;
    // Marking the given pixmaps with the stored ratio makes QPainter draw them at their size
    // divided by that ratio.
    copy.setDevicePixelRatio(Picture::kStoredRatio);
    return copy;
}
} // namespace

DaisyButton::DaisyButton(QWidget *parent, Style style) : QPushButton(parent), m_style(style)
{
    // Reached with Tab; a click does not take the focus, so the mouse leaves no ring behind.
    setFocusPolicy(Qt::TabFocus);
    AccessibleControl::setRole(this, QAccessible::PushButton);
}

void DaisyButton::setPixmaps(const QPixmap &normal, const QPixmap &pressed, const QPixmap &off,
                             const QPixmap &offPressed)
{
    // Without a name, currentPixmap never replaces these given pixmaps with loaded ones.
    m_pictureName.clear();
    m_pixmaps[Normal] = withRatio(normal);
    m_pixmaps[Pressed] = withRatio(pressed);
    m_pixmaps[Off] = withRatio(off);
    m_pixmaps[OffPressed] = withRatio(offPressed);
    update();
}

void DaisyButton::setPictures(const QString &name)
{
    m_pictureName = name;
    // Emptied so that each state's picture is loaded anew on its first paint.
    for (QPixmap &pixmap : m_pixmaps)
        pixmap = QPixmap();
    update();
}

bool DaisyButton::hasPictures() const
{
    return !m_pictureName.isEmpty() || !m_pixmaps[Normal].isNull();
}

void DaisyButton::setFontStyle(bool bold, int pixelSize)
{
    QFont f = font();
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setPixelSize(pixelSize);
    setFont(f);
    update();
}

QPixmap DaisyButton::currentPixmap() const
{
    static_assert(std::size(kSuffixes) == StateCount, "a suffix for each state");
    // An unchecked checkable button uses the off pictures, and holding it down picks the press
    // variant in either case: unchecked and down gives OffPressed, the "_off_press" picture.
    PictureState state = isDown() ? Pressed : Normal;
    if (isCheckable() && !isChecked())
        state = isDown() ? OffPressed : Off;
    QPixmap &pixmap = m_pixmaps[state];
    // Whenever Picture::fits rejects the cached pixmap for the current device pixel ratio, it is
    // loaded again under name plus suffix and kept in the mutable cache.
    if (!m_pictureName.isEmpty() && !Picture::fits(pixmap, devicePixelRatioF()))
        pixmap = Picture::pixmap(m_pictureName + QLatin1String(kSuffixes[state]), devicePixelRatioF());
    return pixmap;
}

void DaisyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintButton(painter);
    if (FocusRing::shows(this))
        FocusRing::paint(painter, rect());
}

void DaisyButton::keyPressEvent(QKeyEvent *event)
{
    if (ReturnKey::pressesButton(this, event)) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void DaisyButton::paintButton(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);

    // Without pictures, PixmapStyle draws nothing at all, not even its text, because of the early
    // return below.
    if (!hasPictures()) {
        if (m_style == GreyStyle)
            painter.fillRect(rect(), kGreyFill);
        else if (m_style == RedStyle)
            painter.fillRect(rect(), kRedFill);
        else
            return;
        painter.setPen(kOutline);
        // The half-pixel offset puts the one-pixel outline on pixel centres, so it stays sharp
        // with antialiasing on.
        painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
        if (isDown())
            painter.fillRect(rect(), ViewStyle::kPressedVeil);
    } else {
        // A button that cannot be pressed now (the link is down) shows so: its picture faded,
        // its text dimmed.
        if (!isEnabled())
            painter.setOpacity(kDisabledOpacity);
        painter.drawPixmap(0, 0, currentPixmap());
        // Reset so that the text is not faded too; a disabled button's text is dimmed through its
        // colour instead.
        painter.setOpacity(1);
    }

    switch (m_style) {
    case PixmapStyle:
    case RedStyle:
        painter.setPen(isEnabled() ? kWhite : ViewStyle::kDimmedText);
        break;
    case GreyStyle:
        painter.setPen(isEnabled() ? kGreyText : ViewStyle::kDimmedText);
        break;
    default:
        return;
    }
    for (const Text &drawn : drawnTexts())
        painter.drawText(drawn.box, drawn.flags, drawn.text);
}

QVector<DrawnTextSource::Text> DaisyButton::drawnTexts() const
{
    // One text, centred over the whole button; paintButton draws whatever this returns.
    return {{text(), rect(), Qt::AlignCenter}};
}

void DaisyButton::showEvent(QShowEvent *event)
{
    QPushButton::showEvent(event);
    // A button hidden while pressed does not come back pressed.
    setDown(false);
}
