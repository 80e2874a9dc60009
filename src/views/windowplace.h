#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where a window whose contents keep one size opens on a screen: as large as the contents, or as
// large as the screen's free area takes with its frame (the title bar and borders), then with
// scroll bars for what does not fit; centred in that area. Sizes in the screen's logical pixels.
namespace windowplace {

// The window's client area (inside its frame). A scroll bar of scrollBarExtent takes room across
// the other way when one direction is cut, where the screen has that room.
QRect clientArea(QSize contents, QRect available, QMargins frame, int scrollBarExtent);

}  // namespace windowplace
