/*
 * The setters store a colour or font and schedule a repaint. paintEvent fills the background
 * unless it is the fully transparent default, then draws every entry from drawnTexts in the text
 * colour.
 */
#include "views/TextLabel.h"

#include <QPainter>

TextLabel::TextLabel(QWidget *parent) : QLabel(parent) {}

void TextLabel::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TextLabel::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

void TextLabel::setFontStyle(bool bold, int pixelSize, bool noSubpixelAntialias)
{
    QFont f = font();
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setPixelSize(pixelSize);
    // Passing false leaves the font's previous strategy in place; it does not switch subpixel
    // antialiasing back on.
    if (noSubpixelAntialias)
        f.setStyleStrategy(QFont::NoSubpixelAntialias);
    setFont(f);
    update();
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The transparent default means no fill, so the parent shows through.
    if (m_background != QColor(0, 0, 0, 0))
        painter.fillRect(rect(), m_background);
    painter.setPen(m_text);
    for (const Text &drawn : drawnTexts())
        painter.drawText(drawn.box, drawn.flags, drawn.text);
}

QVector<DrawnTextSource::Text> TextLabel::drawnTexts() const
{
    const int m = margin();
    // The margin insets the box horizontally only; the corners are inclusive, so a width of 100
    // with margin 6 gives x 6 to 93.
    const QRect box(QPoint(m, 0), QPoint(width() - 1 - m, height() - 1));
    return {{text(), box, int(alignment()) | (wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine)}};
}
