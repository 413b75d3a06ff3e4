#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window saved at a position comes back: there when some screen still shows enough
// of it to grab, else at the top-left corner of the primary screen's available area. And the
// scale at which a fixed-size window fits its screen.
struct WindowPlacement
{
    static constexpr int kMinVisibleWidth = 100;
    static constexpr int kMinVisibleHeight = 50;

    static QPoint restoredPosition(const QPoint &saved, const QSize &size,
                                   const QList<QRect> &availableGeometries,
                                   const QRect &primaryAvailableGeometry);

    // The scale to draw a window of logical size `window` at on a screen whose available area
    // is `available` device pixels: `scale` when the window fits at it with `frameHeight`
    // device pixels of title bar, else the largest that fits, but never below 1.
    static qreal fittingScale(const QSize &window, const QSize &available, qreal scale, int frameHeight);
};
