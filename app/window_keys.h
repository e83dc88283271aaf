// The main window's one key handler: an application-wide event filter that takes the key presses
// aimed at the main window and its widgets (never at the find dialogs, message boxes or file
// dialogs, which are windows of their own) and the right click in the editing area.
#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QPoint;
class QWidget;

// What Control with a key does to the size, from the character the key types under the active
// layout with Shift applied: "+" and "=" grow, "-" shrinks.
enum class SizeStep { none, grow, shrink };
SizeStep size_step_of(const QKeyEvent& event);

class WindowKeys : public QObject {
  public:
    struct Handlers {
        // Whether the dispatcher takes this press (a Control letter of its table or a clipboard
        // key), without running anything.
        std::function<bool(const QKeyEvent&)> takes;
        // The dispatcher: runs the press's command and says whether it took the press.
        std::function<bool(const QKeyEvent&)> dispatch;
        std::function<void()> zoom_in;
        std::function<void()> zoom_out;
        // The editing area's context menu, at a global position.
        std::function<void(const QPoint&)> context_menu;
        // The editing area and its viewport; null before they exist.
        std::function<QWidget*()> editing_area;
        std::function<QWidget*()> editing_viewport;
    };
    // Watches `window`'s key presses for as long as `owner` lives.
    WindowKeys(QObject* owner, QWidget* window, Handlers handlers);
    ~WindowKeys() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool in_editing_area(const QWidget* widget) const;
    QWidget* window;
    Handlers handlers;
};
