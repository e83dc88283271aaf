// The wait cursor over the program's windows while a command does long work on the event thread.
#pragma once

#include <cstdint>

class QWidget;

// Whether work on `bytes` at `bytes_per_second` may take over half a second, and so shows the
// wait cursor. The speeds vary by half between runs, so the line is drawn at a quarter.
inline bool may_be_long(std::int64_t bytes, std::int64_t bytes_per_second) {
    return bytes > bytes_per_second / 4;
}

class WaitCursor {
  public:
    // Shows the cursor when `long_work`, and repaints `window` at once: the work runs without
    // the event loop, so whatever needs painting now (the place of a menu just closed) would
    // otherwise stay on screen, stale, until it has ended.
    WaitCursor(QWidget* window, bool long_work);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Repaints the window when it has not been painted for half a second; for work in pieces,
    // between two of them.
    void keep_painted();

  private:
    void paint_now();
    QWidget* window;
    bool shown;
    std::int64_t painted_at_ms = 0;
};
