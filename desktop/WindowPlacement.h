#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window saved at a position comes back: there when some screen still shows enough
// of it to grab, else at the top-left corner of the primary screen's available area.
struct WindowPlacement
{
    static constexpr int kMinVisibleWidth = 100;
    static constexpr int kMinVisibleHeight = 50;

    static QPoint restoredPosition(const QPoint &saved, const QSize &size,
                                   const QList<QRect> &availableGeometries,
                                   const QRect &primaryAvailableGeometry);
};
