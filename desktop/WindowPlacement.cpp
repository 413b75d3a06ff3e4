/*
 * Pure geometry: nothing here touches a window or screen, only the rectangles and sizes passed in.
 */
#include "desktop/WindowPlacement.h"

QPoint WindowPlacement::restoredPosition(const QPoint &saved, const QSize &size,
                                         const QList<QRect> &availableGeometries,
                                         const QRect &primaryAvailableGeometry)
{
    // A saved position of (0, 0) counts as none.
    if (saved != QPoint(0, 0)) {
        const QRect window(saved, size);
        for (const QRect &available : availableGeometries) {
            const QRect visible = available.intersected(window);
            if (visible.width() >= kMinVisibleWidth && visible.height() >= kMinVisibleHeight)
                return saved;
        }
    }
    return primaryAvailableGeometry.topLeft();
}

qreal WindowPlacement::fittingScale(const QSize &window, const QSize &available, qreal scale, int frameHeight)
{
    if (window.isEmpty() || available.isEmpty())
        return scale;
    const qreal fitsWidth = qreal(available.width()) / window.width();
    const qreal fitsHeight = qreal(available.height() - frameHeight) / window.height();
    const qreal fits = qMin(fitsWidth, fitsHeight);
    if (scale <= fits)
        return scale;
    // A screen too small even at 1: the window stays at 1, as without any scaling.
    return qMax(fits, qMin<qreal>(1.0, scale));
}
