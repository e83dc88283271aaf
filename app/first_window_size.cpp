/*
 * Fits a window to its screen in two stages. size_first_window cuts the design size to the free
 * area before the window is shown and leaves a FitOnFirstShow filter on it. At the first show
 * event the filter unhooks itself and posts one check, which shrinks and moves the window if its
 * frame sticks out.
 */
#include "app/first_window_size.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

constexpr QSize design_size(1000, 650);

// The frame is known only once the window is shown (a window manager adds it later still, when
// it reparents the window), so the fit is checked again then, once.
class FitOnFirstShow : public QObject {
  public:
    explicit FitOnFirstShow(QWidget* window) : QObject(window), window(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window && event->type() == QEvent::Show) {
            window->removeEventFilter(this);
            // The posted call captures the window and not the filter, which may be deleted before
            // it runs.
            QTimer::singleShot(0, window, [w = QPointer<QWidget>(window)] {
                if (w) fit_frame(*w);
            });
            deleteLater();
        }
        return false;
    }

  private:
    static void fit_frame(QWidget& w) {
        const QScreen* screen = w.screen();
        if (!screen) return;
        const QRect free = screen->availableGeometry();
        const QRect frame = w.frameGeometry();
        if (free.contains(frame)) return;
        const QRect inner = w.geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                               frame.right() - inner.right(), frame.bottom() - inner.bottom());
        // With 800 x 500 free and a 30-pixel title bar as the only margin, the inner size is held
        // to 800 x 470.
        w.resize(w.size().boundedTo(free.size().shrunkBy(margins)));
        // Read again after the resize, as a minimum size can stop the shrinking; a frame still too
        // large then sits at the area's left or top edge.
        const QSize outer = w.frameGeometry().size();
        // A top-level widget's position is its frame's.
        w.move(std::clamp(frame.left(), free.left(),
                          std::max(free.left(), free.right() + 1 - outer.width())),
               std::clamp(frame.top(), free.top(),
                          std::max(free.top(), free.bottom() + 1 - outer.height())));
    }

    QWidget* window;
};

}  // namespace

void size_first_window(QWidget* window) {
    QSize size = design_size;
    if (const QScreen* screen = window->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    window->resize(size);
    new FitOnFirstShow(window);
}
