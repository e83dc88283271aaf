// Runs the editing area's handlers after the component has acted on an event: the key release,
// the first-button press (once the caret stands at the clicked place) and the wheel (once the
// view has scrolled). No handler suppresses the component's own response.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

class EditorEvents : public QObject {
  public:
    struct Handlers {
        std::function<void()> key_release;
        std::function<void()> left_press;
        std::function<void()> wheel;
    };
    // Watches `area` and its `viewport` for as long as `owner` lives.
    EditorEvents(QObject* owner, QWidget* area, QWidget* viewport, Handlers handlers);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* area;
    QWidget* viewport;
    Handlers handlers;
    bool delivering = false;
};
