#pragma once

#include <QSize>

// The scale the window is drawn at. A scale asked for (QT_SCALE_FACTOR, or the screen's own)
// at which the fixed-size window would not fit its screen gives way to the largest that fits.
class ScreenScale
{
public:
    // Before any window exists: windows take the scale they are created with.
    static void fitWindow(const QSize &window);

    // Room for the window manager's title bar, in device pixels.
    static constexpr int kTitleBarAllowance = 32;
};
