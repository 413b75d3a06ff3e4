/*
 * Answers QScrollBar's geometry and hit-test queries for a HorizontalScrollBar from the bar's own
 * handleGeometry() and hitTest(), and passes every other control or widget to the base style. The
 * line buttons take kButtonWidth at each end, and the page areas are what is left of the groove on
 * either side of the handle.
 */
#include "views/HorizontalScrollBarStyle.h"

#include "views/HorizontalScrollBar.h"

HorizontalScrollBarStyle::HorizontalScrollBarStyle() : QProxyStyle() {}

QRect HorizontalScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                               SubControl subControl, const QWidget *widget) const
{
    const HorizontalScrollBar *bar = qobject_cast<const HorizontalScrollBar *>(widget);
    // Any other control, or a widget that is not a HorizontalScrollBar, gets the base style's
    // answer.
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, subControl, widget);

    const int w = bar->width();
    const int h = bar->height();
    const int grooveStart = HorizontalScrollBar::kButtonWidth;
    const int grooveEnd = w - HorizontalScrollBar::kButtonWidth;
    const QRectF handle = bar->handleGeometry();
    // The drag arithmetic needs a handle at least a pixel wide.
    const int handleLeft = qRound(handle.x());
    // Rounds the painted handle to whole pixels: x 103.6 and width 49.7 become 104 and 50. A
    // painted width of 0 becomes 1.
    const int handleWidth = qMax(1, qRound(handle.width()));
    switch (subControl) {
    case SC_ScrollBarSubLine:
        return QRect(0, 0, grooveStart, h);
    case SC_ScrollBarAddLine:
        return QRect(grooveEnd, 0, w - grooveEnd, h);
    case SC_ScrollBarGroove:
        return QRect(grooveStart, 0, grooveEnd - grooveStart, h);
    case SC_ScrollBarSlider:
        return QRect(handleLeft, 0, handleWidth, h);
    case SC_ScrollBarSubPage:
        // qMax stops the page areas going to a negative width when the handle touches an end of
        // the groove.
        return QRect(grooveStart, 0, qMax(0, handleLeft - grooveStart), h);
    case SC_ScrollBarAddPage:
        // For example, with w 300 and a handle at 104 that is 50 wide, the add page starts at 154
        // and is 272 - 154 = 118 wide.
        return QRect(handleLeft + handleWidth, 0, qMax(0, grooveEnd - handleLeft - handleWidth), h);
    default:
        // Sub-controls not named above have no area here.
        return QRect();
    }
}

QStyle::SubControl HorizontalScrollBarStyle::hitTestComplexControl(ComplexControl control,
                                                                   const QStyleOptionComplex *option,
                                                                   const QPoint &pos,
                                                                   const QWidget *widget) const
{
    const HorizontalScrollBar *bar = qobject_cast<const HorizontalScrollBar *>(widget);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    // Presses are judged against the unrounded painted handle, not the rounded rectangles above.
    return bar->hitTest(pos);
}
