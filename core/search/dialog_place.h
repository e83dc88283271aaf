// Where a new find dialog goes on the screen: beside the main window rather than over the text
// it searches, each further one a step down (and away from the window) from the last, and always
// within the screen's available area.
#pragma once

namespace dialog_place {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }  // one past the last column
    int bottom() const { return y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
    int width = 0, height = 0;
};

// The space left between the window and a dialog beside it, and the cascade's step.
inline constexpr int gap = 8;
inline constexpr int step = 30;

// The outer rectangle (frame included) of the dialog of outer size `dialog` that follows `steps`
// earlier ones (0: the first), beside `window` (its outer rectangle) on `screen` (the screen's
// available area). On the window's right where the dialog fits there, else on its left; where it
// fits on neither side, on the side with more room, pushed back onto the screen and so over the
// window's edge. The cascade starts level with the window's top and, past the screen's bottom,
// starts again at the top.
Rect place(const Rect& window, const Rect& screen, Size dialog, int steps);

}  // namespace dialog_place
