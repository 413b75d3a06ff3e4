#pragma once

#include <QPixmap>
#include <QPushButton>

// The program's push button: drawn from four pictures (style 0, white text) or as a flat
// grey (style 1) or red (style 2) box with an outline.
class DaisyButton : public QPushButton
{
    Q_OBJECT

public:
    enum Style { PixmapStyle = 0, GreyStyle = 1, RedStyle = 2 };

    DaisyButton(QWidget *parent, int style);

    // The pictures are double resolution; off and offPressed serve a checkable button that
    // is not checked.
    void setPixmaps(const QPixmap &normal, const QPixmap &pressed, const QPixmap &off,
                    const QPixmap &offPressed);
    void setFontStyle(bool bold, int pixelSize);

    int style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const QPixmap &currentPixmap() const;

    int m_style;
    QPixmap m_normal;
    QPixmap m_pressed;
    QPixmap m_off;
    QPixmap m_offPressed;
};
