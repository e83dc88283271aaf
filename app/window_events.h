// Routes the main window's close request (title-bar button, Alt+F4) to the exit guard.
#pragma once

#include <QObject>
#include <functional>

class WindowEvents : public QObject {
  public:
    // Watches `window` for as long as `owner` lives.
    WindowEvents(QObject* window, QObject* owner, std::function<void()> on_close_request);
    // Lets the close through: the exit guard has decided to close.
    void allow_close() { closing = true; }
    // Inside a close request the window closes by accepting it; a nested close would be
    // refused by Qt while the first one is under way.
    bool handling_close_request() const { return handling; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QObject* window;
    std::function<void()> on_close_request;
    bool closing = false;
    bool handling = false;
};
