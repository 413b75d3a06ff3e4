#include "desktop/WindowPlacement.h"

QPoint WindowPlacement::restoredPosition(const QPoint &saved, const QSize &size,
                                         const QList<QRect> &availableGeometries,
                                         const QRect &primaryAvailableGeometry)
{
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
