#pragma once

#include <QProxyStyle>

// Tells QScrollBar's own mouse handling where the HorizontalScrollBar it is set on paints
// its groove and handle, so that presses page and drags scroll by what the user sees.
class HorizontalScrollBarStyle : public QProxyStyle
{
    Q_OBJECT

public:
    HorizontalScrollBarStyle();

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                     const QPoint &pos, const QWidget *widget) const override;
};
