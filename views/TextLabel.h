/*
 * A QLabel that draws its own text. The text and its box come from drawnTexts, and the colours are
 * held here rather than in the palette. With the default transparent background nothing is filled
 * behind the text, which is drawn in black.
 */
#pragma once

#include "views/DrawnTextSource.h"

#include <QColor>
#include <QLabel>

// A label with its own background and text colours.
class TextLabel : public QLabel, public DrawnTextSource
{
    Q_OBJECT

public:
    explicit TextLabel(QWidget *parent);

    void setBackgroundColor(const QColor &color);
    void setTextColor(const QColor &color);
    void setFontStyle(bool bold, int pixelSize, bool noSubpixelAntialias);

    const QColor &backgroundColor() const { return m_background; }
    const QColor &textColor() const { return m_text; }

    QVector<Text> drawnTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Compared with exactly this value in paintEvent to decide whether to fill.
    QColor m_background{0, 0, 0, 0};
    QColor m_text{Qt::black};
};
