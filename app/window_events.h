// Routes the main window's close request (title-bar button, Alt+F4) to the exit guard.
#pragma once

#include <QObject>
#include <functional>

class WindowEvents : public QObject {
  public:
    WindowEvents(QObject* window, std::function<void()> on_close_request);
    // Lets the next close through: the exit guard has decided to close.
    void allow_close() { closing = true; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> on_close_request;
    bool closing = false;
};
