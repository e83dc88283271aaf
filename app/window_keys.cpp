#include "app/window_keys.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

SizeStep size_step_of(const QKeyEvent& event) {
    const QString text = event.text();
    if (text == QLatin1String("+") || text == QLatin1String("=")) return SizeStep::grow;
    if (text == QLatin1String("-")) return SizeStep::shrink;
    // Some platforms give a Control press no text, or a control character; then the key's own
    // symbol, which also follows the layout, says what it types.
    if (!text.isEmpty() && text.front().isPrint()) return SizeStep::none;
    switch (event.key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return SizeStep::grow;
        case Qt::Key_Minus:
            return SizeStep::shrink;
        default:
            return SizeStep::none;
    }
}

WindowKeys::WindowKeys(QObject* owner, QWidget* w, Handlers h)
    : QObject(owner), window(w), handlers(std::move(h)) {
    qApp->installEventFilter(this);
}

WindowKeys::~WindowKeys() {
    qApp->removeEventFilter(this);
}

bool WindowKeys::in_editing_area(const QWidget* widget) const {
    return widget && (widget == handlers.editing_area() || widget == handlers.editing_viewport());
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::ContextMenu)
        return false;
    // Only widgets: the same press also passes the window-system window, and would count twice.
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window) return false;

    if (type == QEvent::ContextMenu) {
        if (!in_editing_area(widget)) return false;
        handlers.context_menu(static_cast<QContextMenuEvent*>(event)->globalPos());
        event->accept();
        return true;
    }

    const auto& key = *static_cast<QKeyEvent*>(event);
    const bool control = key.modifiers().testFlag(Qt::ControlModifier);
    // Without Control only the clipboard keys (Shift+Delete, Shift+Insert) are the program's.
    if (!control && !handlers.takes(key)) return false;
    // Windows reports AltGr as Control+Alt: such a press that types a character (AltGr+S gives
    // "ś" on a Polish keyboard) is typing, not a shortcut. Control+Alt+S types nothing and saves.
    const QString text = key.text();
    const bool types = !text.isEmpty() && text.front().isPrint();
    if (control && types && key.modifiers().testFlag(Qt::AltModifier)) return false;
    const SizeStep step = control ? size_step_of(key) : SizeStep::none;

    if (type == QEvent::ShortcutOverride) {
        // Qt asks the focus widget first whether it wants the press as a plain key press, before
        // any shortcut may take it. The program's own keys are claimed here and then run once,
        // at the key press itself.
        if (step == SizeStep::none && !handlers.takes(key)) return false;
        event->accept();
        return true;
    }

    if (step == SizeStep::grow) {
        handlers.zoom_in();
    } else if (step == SizeStep::shrink) {
        handlers.zoom_out();
    } else if (!handlers.dispatch(key)) {
        // The component would insert the typed character of a Control press that it does not
        // bind, which under a layout without Latin letters is a letter (Control+S types "ы").
        if (!(types && in_editing_area(widget))) return false;
    }
    event->accept();
    return true;
}
