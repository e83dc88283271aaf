#include "core/search/dialog_place.h"

#include <algorithm>

namespace dialog_place {

Rect place(const Rect& window, const Rect& screen, Size dialog, int steps) {
    const int w = std::min(dialog.width, screen.width);
    const int h = std::min(dialog.height, screen.height);
    const int room_right = screen.right() - (window.right() + gap);
    const int room_left = (window.x - gap) - screen.x;
    const bool right = room_right >= w || (room_left < w && room_right >= room_left);
    // The rows of the cascade that fit between the window's top (or the screen's, if higher)
    // and the screen's bottom.
    const int top = std::clamp(window.y, screen.y, screen.bottom() - h);
    const int rows = std::max(1, (screen.bottom() - h - top) / step + 1);
    const int k = std::max(0, steps) % rows;
    int x = right ? window.right() + gap + k * step : window.x - gap - w - k * step;
    x = std::clamp(x, screen.x, screen.right() - w);
    const int y = std::clamp(top + k * step, screen.y, screen.bottom() - h);
    return {x, y, w, h};
}

}  // namespace dialog_place
