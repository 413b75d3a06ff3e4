/*
 * Lowers Qt's global high-DPI factor when the primary screen's scale would make the fixed-size
 * window too big for the screen, keeping any QT_SCALE_FACTOR in the product.
 */
#include "app/ScreenScale.h"

#include "desktop/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/private/qhighdpiscaling_p.h>

namespace {

// The factor QT_SCALE_FACTOR asks for, as Qt reads it.
qreal requestedGlobalFactor()
{
    bool ok = false;
    // Unset, unparsable, zero or negative counts as 1.
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

} // namespace

void ScreenScale::fitWindow(const QSize &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const qreal scale = screen->devicePixelRatio();
    const QSize available = screen->availableGeometry().size() * scale;
    const qreal fitting = WindowPlacement::fittingScale(window, available, scale, kTitleBarAllowance);
    // Scale 2, fitting 1.5, no QT_SCALE_FACTOR: factor 0.75.
    if (fitting < scale)
        QHighDpiScaling::setGlobalFactor(requestedGlobalFactor() * fitting / scale);
}
