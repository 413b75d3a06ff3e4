#pragma once

#include <QObject>
#include <QRectF>

class QPainter;
class QWidget;

// The focus ring, shown as browsers show focus-visible: only once a key has been used, and
// gone again when the mouse is, so that mouse users see the window unchanged. Controls that
// can take the focus draw it over themselves when shows() says so.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    // Watches the application's keys and mouse from now on; once is enough.
    static void install();
    // Whether the keyboard is in use: a key pressed since the mouse was last pressed.
    static bool keyboardInUse();
    // Whether widget draws its ring now.
    static bool shows(const QWidget *widget);
    // The ring, in the window's accent, just inside rect.
    static void paint(QPainter &painter, const QRectF &rect, qreal radius = 3);
    // Whether the focus may go back to widget, which had it before an overlay took it: the
    // widget is still there, shows and takes input. Otherwise the overlay lets the focus move
    // on along the Tab order as it hides.
    static bool takesFocusBack(const QWidget *widget);
    // Tests start from the mouse.
    static void reset();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    static void setKeyboardInUse(bool inUse);
};
