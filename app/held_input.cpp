#include "app/held_input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

enum class Kind { none, key, mouse, wheel, close };

// The input that edits, or that decides where an edit lands: a key, composed text, a click or
// drag in the text (the caret, a selection, the middle button's paste), a turn of the wheel
// there after one of those, and the close request, which must come after the keys typed
// before it.
Kind kind_of(const QEvent& event) {
    switch (event.type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ShortcutOverride:
            return Kind::key;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return Kind::mouse;
        case QEvent::MouseMove:
            // Only a drag: a bare move changes nothing, and there are many of them.
            return static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton ? Kind::mouse
                                                                                    : Kind::none;
        case QEvent::Wheel:
            return Kind::wheel;
        case QEvent::Close:
            return Kind::close;
        default:
            return Kind::none;
    }
}

}  // namespace

HeldInput::HeldInput(QObject* owner, QWidget* w, std::function<bool()> b, std::function<bool()> c,
                     std::function<bool(const QWidget*)> t)
    : QObject(owner),
      window(w),
      busy(std::move(b)),
      holds_close(std::move(c)),
      in_text(std::move(t)) {
    qApp->installEventFilter(this);
}

HeldInput::~HeldInput() {
    qApp->removeEventFilter(this);
}

bool HeldInput::eventFilter(QObject* watched, QEvent* event) {
    const Kind kind = kind_of(*event);
    if (kind == Kind::none || event == handing_on || !watched->isWidgetType()) return false;
    const QEvent::Type type = event->type();
    // The close handed on is the window's own, a new event.
    if (kind == Kind::close && handing_on && handing_on->type() == QEvent::Close) return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (kind) {
        case Kind::key:
            if (widget->window() != window) return false;
            break;
        case Kind::close:
            if (widget != window) return false;
            break;
        default:
            // The menus, the scroll bar and the gutter stay live: only the text is held.
            if (!in_text(widget)) return false;
            break;
    }
    // Once anything is held, what follows is held behind it, busy or not. Scrolling by itself
    // goes on during the work; after a held click it waits, as the click's place depends on it.
    if (queue.empty() && (kind == Kind::wheel || (kind == Kind::close ? !holds_close() : !busy())))
        return false;
    // Qt asks whether a press is a shortcut before it delivers the press; while presses are
    // held the answer is "a plain press", so that nothing runs now, out of its turn.
    const bool override_asked = type == QEvent::ShortcutOverride;
    if (override_asked) {
        event->accept();
        return true;
    }
    // Taken here, a mouse event goes no further up to the widget's parents either.
    queue.push_back({widget, std::unique_ptr<QEvent>(event->clone())});
    // A close request is answered at its turn: for now the window stays.
    event->setAccepted(type != QEvent::Close);
    // The end of the work hands the queue on; should input find it idle and waiting all the
    // same, it is handed on from the event loop rather than kept from the window for good.
    if (!releasing && !release_posted && !busy()) {
        release_posted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                release_posted = false;
                release();
            },
            Qt::QueuedConnection);
    }
    return true;
}

void HeldInput::release() {
    if (releasing) return;
    releasing = true;
    while (!queue.empty() && !busy()) {
        Held next = std::move(queue.front());
        queue.pop_front();
        QObject* target = next.target.data();
        const bool key = next.event->type() == QEvent::KeyPress ||
                         next.event->type() == QEvent::KeyRelease ||
                         next.event->type() == QEvent::InputMethod;
        // A key whose widget has gone goes where the keys go now.
        if (!target && key) target = window->focusWidget() ? window->focusWidget() : window;
        if (!target) continue;
        handing_on = next.event.get();
        // A close event sent as such would be heard but leave the window shown: the window's
        // own close sends it and then closes if it was accepted.
        if (next.event->type() == QEvent::Close)
            window->close();
        else
            QCoreApplication::sendEvent(target, next.event.get());
        handing_on = nullptr;
    }
    releasing = false;
}
