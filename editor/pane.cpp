// The editor pane: gutter, editing area and scroll bar, and the events of the editing area.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/skerrin.h"
#include "appearance/lazy_styler.h"
#include "editor/accessibility.h"
#include "editor/change_tracker.h"
#include "editor/editor_events.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"

void Skerrin::create_widgets() {
    create_pane();
    create_status_bar();
    wire_events();
    apply_theme(QStringLiteral("dark"));
    update_line_numbers();
    text_area->widget()->setFocus();
}

void Skerrin::create_pane() {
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
    install_editor_accessibility();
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
}

void Skerrin::wire_events() {
    change_tracker = std::make_unique<ChangeTracker>(*text_area);
    styler = std::make_unique<LazyStyler>(*text_area);

    // The gutter and the status bar follow every change of text, caret or view, whatever made
    // it, not only the refresh points: an area that scrolls by itself keeps its numbers in step.
    // Each change is settled before the window paints (or, where nothing is painted, at the
    // next turn of the event loop): coloured, numbered and counted, so that the paint the change
    // causes shows the final state and the refreshes of the key release find nothing to do.
    text_area->on_before_insert = [this](Pos pos, Pos length) {
        change_tracker->before_insert(pos, length);
        styler->before_change(pos, length);
        queue_status_refresh();
    };
    text_area->on_before_delete = [this](Pos pos, Pos length) {
        change_tracker->before_delete(pos, length);
        styler->before_change(pos, -length);
        queue_status_refresh();
    };
    text_area->on_style_needed = [this](Pos pos) { styler->style_needed(pos); };
    // The buffer's gap follows the caret while the window is idle. A file is loaded by
    // appending, which leaves the gap at the end: the first key typed at the start of 100 MB just
    // opened moved all of it first (13 ms of copying before the key could be painted), as did the
    // first key after a jump across the document.
    gap_timer = new QTimer(context.get());
    gap_timer->setSingleShot(true);
    gap_timer->setInterval(100);
    QObject::connect(gap_timer, &QTimer::timeout, context.get(), [this] {
        if (documents->working()) {
            gap_timer->start();
            return;
        }
        text_area->move_gap_to(text_area->caret());
    });
    text_area->on_update_ui = [this] {
        styler->view_changed();
        line_numbers->refresh();
        queue_status_refresh();
        // A gap within a megabyte of the caret costs the next key a tenth of a millisecond.
        constexpr Pos near = Pos(1) << 20;
        if (std::abs(text_area->gap_position() - text_area->caret()) > near) gap_timer->start();
    };
    QObject::connect(scrollbar_y, &QScrollBar::valueChanged, context.get(),
                     [this] { sync_scroll(); });

    new EditorEvents(context.get(), text_area->widget(), text_area->viewport(),
                     {.key_release = [this] { on_key_release(); },
                      .left_press = [this] { on_text_click(); },
                      .wheel = [this] { update_line_numbers(); },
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
                      .painted = [this] { return styler->view_changed(); }});
}

void Skerrin::sync_scroll() {
    // The bar has already moved the editing area; the gutter follows its new view.
    styler->view_changed();
    update_line_numbers();
}

void Skerrin::update_line_numbers() {
    // The gutter paints the rows on screen from the editing area's view at paint time, and only
    // when they changed.
    line_numbers->refresh();
}

void Skerrin::settle_changes() {
    styler->settle();
    line_numbers->refresh();
    if (status_refresh_queued) update_status_bar();
}

void Skerrin::on_text_click() {
    update_line_numbers();
    update_status_bar();
}

void Skerrin::on_key_release() {
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
}
