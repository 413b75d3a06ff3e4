#pragma once

#include <QColor>
#include <QRect>

// The colours the pages and the shell share, by what they mean, and the place of a page.
namespace ViewStyle {

// The accent: the checked tab's text, "Not Ready", the tree's highlighted text.
inline const QColor kAccent(237, 147, 154);
// Laid over a button, tab or arrow while it is held down.
inline const QColor kPressedVeil(255, 255, 255, 16);
// The band behind captions and headers.
inline const QColor kCaptionGrey(49, 52, 49);
// Behind the checked tab and the tree's highlighted row.
inline const QColor kCheckedGrey(66, 69, 66);
// The ground of the song list and its scroll bar.
inline const QColor kListGround(37, 37, 37);
// The song tiles' text, and the line that says there are none.
inline const QColor kSongText(107, 205, 253);
// What is there but cannot be used now: an instrument gone, a folder not entered, "Offline".
inline const QColor kDimmedText(116, 116, 116);
// The panel a message or the busy overlay's progress sits on, and its frame.
inline const QColor kPanelFill(Qt::black);
inline const QColor kPanelFrame(70, 70, 70);
inline constexpr int kPanelFrameWidth = 2;

// A page's place in the tab view, above the tab bar.
inline const QRect kPageRect(0, 0, 640, 374);

} // namespace ViewStyle
