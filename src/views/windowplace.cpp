#include "views/windowplace.h"

#include <algorithm>

namespace windowplace {

QRect clientArea(QSize contents, QRect available, QMargins frame, int scrollBarExtent) {
    const int roomWidth = std::max(1, available.width() - frame.left() - frame.right());
    const int roomHeight = std::max(1, available.height() - frame.top() - frame.bottom());
    int width = std::min(contents.width(), roomWidth);
    int height = std::min(contents.height(), roomHeight);
    // A cut in one direction brings its scroll bar, which the other direction makes room for;
    // that room can in turn cut the other way.
    const bool cutAcross = contents.width() > roomWidth;
    const bool cutDown = contents.height() > roomHeight;
    if (cutDown) width = std::min(contents.width() + scrollBarExtent, roomWidth);
    if (cutAcross) height = std::min(contents.height() + scrollBarExtent, roomHeight);
    const int left = available.left() + frame.left() + (roomWidth - width) / 2;
    const int top = available.top() + frame.top() + (roomHeight - height) / 2;
    return {left, top, width, height};
}

}  // namespace windowplace
