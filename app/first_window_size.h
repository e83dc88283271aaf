// The main window's first size: the usual 1000 x 650 where the screen holds it, else the
// screen's free area.
#pragma once

class QWidget;

// Sizes `window` before it is first shown and, once it is shown with its frame, keeps the frame
// inside the screen's free area (a 1600 x 1000 screen at 200 % holds 800 x 500).
void size_first_window(QWidget* window);
