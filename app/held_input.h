// Input that arrives while a load or save holds the document: the key presses and releases,
// input-method text, the mouse's buttons in the text and close requests aimed at the main
// window are kept, in order, and handed on as they came once the work has ended.
#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>

class QEvent;
class QWidget;

class HeldInput : public QObject {
  public:
    // Holds `window`'s keys, and the mouse in the widgets of the text (`in_text`), for as long
    // as `busy` says so, and its close requests while `holds_close` does (a close during a load
    // stops the load instead), while `owner` lives. Installed on the application after the
    // window's key handler, so that it sees every press first.
    HeldInput(QObject* owner, QWidget* window, std::function<bool()> busy,
              std::function<bool()> holds_close, std::function<bool(const QWidget*)> in_text);
    ~HeldInput() override;

    // Hands on what was held, in order, until the queue is empty or a handed-on press has
    // started another work (the rest then waits for that one's end).
    void release();
    std::size_t held() const { return queue.size(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Held {
        QPointer<QObject> target;
        std::unique_ptr<QEvent> event;
    };
    QWidget* window;
    std::function<bool()> busy;
    std::function<bool()> holds_close;
    std::function<bool(const QWidget*)> in_text;
    std::deque<Held> queue;
    // The event being handed on, which passes the filter again on its way.
    const QEvent* handing_on = nullptr;
    bool releasing = false;
    bool release_posted = false;
};
