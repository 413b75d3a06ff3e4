#pragma once

#include "views/DrawnTextSource.h"

#include <QPixmap>
#include <QPushButton>

// The program's push button: drawn from four pictures with white text, or as a flat grey or
// red box with an outline.
class DaisyButton : public QPushButton, public DrawnTextSource
{
    Q_OBJECT

public:
    enum Style { PixmapStyle = 0, GreyStyle = 1, RedStyle = 2 };

    DaisyButton(QWidget *parent, Style style);

    // The pictures are double resolution; off and offPressed serve a checkable button that
    // is not checked.
    void setPixmaps(const QPixmap &normal, const QPixmap &pressed, const QPixmap &off,
                    const QPixmap &offPressed);
    // The program's pictures of one button (see Picture): NAME, NAME_press, and for a
    // checkable button that is not checked NAME_off and NAME_off_press. Each is read when the
    // button first shows it, for the screen the button is on.
    void setPictures(const QString &name);
    void setFontStyle(bool bold, int pixelSize);

    Style style() const { return m_style; }

    QVector<Text> drawnTexts() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    enum PictureState { Normal, Pressed, Off, OffPressed, StateCount };
    QPixmap currentPixmap() const;
    bool hasPictures() const;
    void paintButton(QPainter &painter);

    Style m_style;
    QString m_pictureName;
    // Read on first use (setPictures), or given (setPixmaps).
    mutable QPixmap m_pixmaps[StateCount];
};
