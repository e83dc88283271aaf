// The editor pane: gutter, editing area and scroll bar, and the events of the editing area.
#include "editor/pane.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "editor/accessibility.h"
#include "editor/change_tracker.h"
#include "editor/editor_events.h"
#include "editor/gutter.h"
#include "editor/styling.h"

namespace {

void set_background(QWidget* widget, const QString& bg, const QString* fg = nullptr) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, QColor(bg));
    if (fg) p.setColor(QPalette::WindowText, QColor(*fg));
    widget->setPalette(p);
}

// The sunken border's two shades, from the frame's own background: the platform's white and grey
// would draw a light line along the window's bottom edge in the dark palette.
void set_border_shades(QWidget* frame, const QString& bg) {
    QPalette p = frame->palette();
    const QColor base(bg);
    p.setColor(QPalette::Light, base.lighter(160));
    p.setColor(QPalette::Midlight, base.lighter(130));
    p.setColor(QPalette::Mid, base.darker(130));
    p.setColor(QPalette::Dark, base.darker(160));
    p.setColor(QPalette::Shadow, base.darker(200));
    frame->setPalette(p);
}

}  // namespace

EditorPane::EditorPane(QMainWindow* root, QObject* context, Hooks hooks)
    : root(root), context(context), hooks(std::move(hooks)) {}

EditorPane::~EditorPane() = default;

void EditorPane::create() {
    create_pane();
    create_status_bar();
}

void EditorPane::create_pane() {
    auto* central = new QWidget(root);
    central->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    root->setCentralWidget(central);

    auto* frame = new QFrame(central);
    frame->setObjectName("main_frame");
    frame->setAutoFillBackground(true);
    main_frame = frame;
    auto* row = new QHBoxLayout(main_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addWidget(main_frame, 1);

    text_area = std::make_unique<TextArea>(main_frame);
    // No edit from a screen reader while a file is read or written.
    install_editor_accessibility(*text_area, [this] { return !(hooks.busy && hooks.busy()); });
    line_numbers = new Gutter(*text_area, main_frame);
    const QFont editor_font(font_family, font_size);
    line_numbers->set_editor_font(editor_font);
    text_area->set_font(font_family.toStdString(), font_size);
    text_area->set_wrap(word_wrap == QLatin1String("word"));
    row->addWidget(line_numbers);
    row->addWidget(text_area->widget(), 1);

    // The editing area's own vertical bar stands at the pane's right edge over its full height;
    // its slider shows the area's view, and its requests move the area directly.
    scrollbar_y = text_area->widget()->verticalScrollBar();
    scrollbar_y->setObjectName("scrollbar_y");
    // The pane's palette would otherwise reach the bar; it keeps the platform's colours.
    QPalette platform = QApplication::palette();
    platform.setResolveMask(~QPalette::ResolveMask(0));
    scrollbar_y->setPalette(platform);
    change_tracker = std::make_unique<ChangeTracker>(*text_area);
}

void EditorPane::wire_events(Styling& colouring) {
    styling = &colouring;
    // The gutter and the status bar follow every change of text, caret or view, whatever made
    // it, not only the refresh points: an area that scrolls by itself keeps its numbers in step.
    // Each change is settled before the window paints (or, where nothing is painted, at the
    // next turn of the event loop): coloured, numbered and counted, so that the paint the change
    // causes shows the final state and the refreshes of the key release find nothing to do.
    text_area->on_before_insert = [this](Pos pos, Pos length) {
        change_tracker->before_insert(pos, length);
        styling->before_change(pos, length);
        queue_status_refresh();
    };
    text_area->on_before_delete = [this](Pos pos, Pos length) {
        change_tracker->before_delete(pos, length);
        styling->before_change(pos, -length);
        queue_status_refresh();
    };
    text_area->on_style_needed = [this](Pos pos) { styling->style_needed(pos); };
    // The buffer's gap follows the caret while the window is idle. A file is loaded by
    // appending, which leaves the gap at the end: the first key typed at the start of 100 MB just
    // opened moved all of it first (13 ms of copying before the key could be painted), as did the
    // first key after a jump across the document.
    gap_timer = new QTimer(context);
    gap_timer->setSingleShot(true);
    gap_timer->setInterval(100);
    QObject::connect(gap_timer, &QTimer::timeout, context, [this] {
        if (hooks.busy && hooks.busy()) {
            gap_timer->start();
            return;
        }
        text_area->move_gap_to(text_area->caret());
    });
    text_area->on_update_ui = [this] {
        styling->view_changed();
        line_numbers->refresh();
        queue_status_refresh();
        // A gap within a megabyte of the caret costs the next key a tenth of a millisecond.
        constexpr Pos near = Pos(1) << 20;
        if (std::abs(text_area->gap_position() - text_area->caret()) > near) gap_timer->start();
    };
    QObject::connect(scrollbar_y, &QScrollBar::valueChanged, context, [this] { sync_scroll(); });

    new EditorEvents(context, text_area->widget(), text_area->viewport(),
                     {.key_release = [this] { on_key_release(); },
                      .refuses_key = [this](const QKeyEvent& key) { return refuses_key(key); },
                      .left_press = [this] { on_text_click(); },
                      .wheel = [this] { refresh(refresh::gutter); },
                      .size_step = [this](int step) { step > 0 ? zoom_in() : zoom_out(); },
                      .wraps = [this] { return text_area->wraps(); },
                      .scroll_sideways =
                          [this](int angle) {
                              // A notch moves as far as the plain wheel moves down: so many rows'
                              // height.
                              const int notch = 120;
                              text_area->scroll_sideways(angle * QApplication::wheelScrollLines() *
                                                         text_area->text_height() / notch);
                          },
                      .before_paint = [this] { settle_changes(); },
                      .painted = [this] { return styling->view_changed(); }});
}

TextTotals EditorPane::totals() {
    return change_tracker->totals();
}

void EditorPane::set_totals(const TextTotals& totals) {
    change_tracker->set_totals(totals);
}

void EditorPane::refresh(Refreshes which) {
    // Lines off screen are coloured when the editing area asks for them; those on screen are
    // made exact by the highlighting pass.
    if (which.highlighting) styling->style_visible();
    if (which.gutter) update_line_numbers();
    if (which.status) update_status_bar();
}

void EditorPane::sync_scroll() {
    // The bar has already moved the editing area; the gutter follows its new view.
    styling->view_changed();
    update_line_numbers();
}

void EditorPane::update_line_numbers() {
    // The gutter paints the rows on screen from the editing area's view at paint time, and only
    // when they changed.
    line_numbers->refresh();
}

void EditorPane::settle_changes() {
    styling->settle();
    line_numbers->refresh();
    if (status_refresh_queued) update_status_bar();
}

void EditorPane::on_text_click() {
    refresh(refresh::gutter_and_status);
}

void EditorPane::on_key_release() {
    refresh(refresh::all);
}

void EditorPane::set_colours(const Colours& c) {
    // The window's interior below the menu bar; set on the window itself the colour would
    // reach the menus and every dialog parented to it, which keep the platform's colours.
    set_background(root->centralWidget(), c.bg_sidebar);
    set_background(main_frame, c.bg_sidebar);
    set_background(status_bar, c.bg_sidebar);
    set_border_shades(status_bar, c.bg_sidebar);
    set_background(status_label, c.bg_sidebar, &c.fg_sidebar);
    line_numbers->set_colours(QColor(c.bg_sidebar), QColor(c.fg_sidebar));
    const std::string fg = c.fg_main.toStdString(), bg = c.bg_main.toStdString();
    for (int style : {TextArea::default_style, 0}) text_area->set_style_colours(style, fg, bg);
    text_area->set_caret_colour(c.cursor_color.toStdString());
}
