#include "search/find_dialog.h"

#include <optional>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <algorithm>
#include <functional>
#include <new>

#include "core/search/dialog_place.h"
#include "core/search/matching.h"
#include "editor/key_codes.h"
#include "editor/scintilla.h"
#include "editor/undo_group.h"
#include "editor/wait_cursor.h"

namespace {

// A field's own editing shortcuts by physical key, as the main window's are: Qt matches them by
// the character the layout gives, so under a layout without Latin letters (Russian alone)
// Control+V, Control+A and the rest did nothing in the fields. Control+F and Control+S stay
// nothing of the program's own here.
class FieldKeys : public QObject {
  public:
    explicit FieldKeys(QLineEdit* field) : QObject(field), field(field) {
        field->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        const std::function<void()> action = action_of(key);
        if (!action) return false;
        event->accept();
        if (type == QEvent::KeyPress) action();
        return true;
    }

  private:
    std::function<void()> action_of(const QKeyEvent& key) const {
        const Qt::KeyboardModifiers m = key.modifiers() & ~Qt::KeypadModifier;
        const bool shift = m.testFlag(Qt::ShiftModifier);
        if ((m & ~Qt::ShiftModifier) != Qt::ControlModifier) return {};
        switch (virtual_key_of(key)) {
            case 'A':
                if (!shift) return [this] { field->selectAll(); };
                break;
            case 'C':
                if (!shift) return [this] { field->copy(); };
                break;
            case 'V':
                if (!shift) return [this] { field->paste(); };
                break;
            case 'X':
                if (!shift) return [this] { field->cut(); };
                break;
            case 'Z':
                if (shift) return [this] { field->redo(); };
                return [this] { field->undo(); };
            case 'Y':
                if (!shift) return [this] { field->redo(); };
                break;
            default:
                break;
        }
        return {};
    }

    QLineEdit* field;
};

// The document as the editing area holds it, without a copy; valid until the next change.
matching::Text document_pieces(const TextArea& area) {
    matching::Text text;
    bool first = true;
    area.for_each_piece([&](std::string_view piece) {
        (first ? text.first : text.second) = piece;
        first = false;
    });
    return text;
}

// Which step of the cascade of dialogs beside the window a dialog stands at.
constexpr const char* cascade_property = "cascade_step";

std::string_view bytes_of(const QByteArray& a) {
    return {a.constData(), static_cast<std::size_t>(a.size())};
}

void set_colours(QWidget* widget, const QString& background, const QString* text = nullptr) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, QColor(background));
    if (text) p.setColor(QPalette::WindowText, QColor(*text));
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

// The fields and buttons keep the platform's colours; the dialog's background would otherwise
// reach them (and, in some styles, their frames).
void keep_platform_colours(QWidget* widget) {
    QPalette platform = QApplication::palette();
    platform.setResolveMask(~QPalette::ResolveMask(0));
    widget->setPalette(platform);
}

// A grid cell: an empty box with `h` pixels on its left and right and `v` above and below its
// content. Returns the box; the content is created inside it by the caller.
QWidget* cell(QWidget* parent, int h, int v) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(h, v, h, v);
    row->setSpacing(0);
    return box;
}

// A field `chars` average characters wide, plus the frame the style draws round its text.
void set_width_in_characters(QLineEdit* field, int chars) {
    const QFontMetrics fm(field->font());
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    // The field keeps two pixels of its own on either side of the text.
    const QSize text(chars * fm.averageCharWidth() + 2 * 2, fm.height());
    field->setFixedWidth(
        field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field).width());
}

// A button `chars` average characters wide, or as wide as its caption where that is wider:
// Cyrillic letters are wider than the average character of most fonts, and a caption is never
// cut off.
void set_width_in_characters(QPushButton* button, int chars) {
    const QFontMetrics fm(button->font());
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QSize text(std::max(chars * fm.averageCharWidth(), fm.horizontalAdvance(button->text())),
                     fm.height());
    button->setFixedWidth(
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width());
}

}  // namespace

FindDialog* FindDialog::open(FindContext context) {
    auto* d = new FindDialog(std::move(context));
    d->place();
    d->dialog->show();
    return d;
}

// Left to the window manager, every dialog opened centred over the main window, each on the one
// before and over the text it searches: it goes beside the window instead, a step on from the
// last one still open.
void FindDialog::place() {
    QWidget* window = context.window;
    if (!window || !window->screen()) return;
    int steps = 0;
    for (QObject* child : window->children()) {
        auto* other = qobject_cast<QWidget*>(child);
        if (other && other != dialog && other->isVisible() &&
            other->objectName() == dialog->objectName())
            steps = other->property(cascade_property).toInt() + 1;
    }
    dialog->setProperty(cascade_property, steps);
    // The dialog's frame is not known before it is shown: it is taken to be the main window's.
    const QRect frame = window->frameGeometry();
    const QSize decoration = frame.size() - window->geometry().size();
    const QRect screen = window->screen()->availableGeometry();
    const dialog_place::Rect placed = dialog_place::place(
        {frame.x(), frame.y(), frame.width(), frame.height()},
        {screen.x(), screen.y(), screen.width(), screen.height()},
        {dialog->width() + decoration.width(), dialog->height() + decoration.height()}, steps);
    dialog->move(placed.x, placed.y);
}

FindDialog::FindDialog(FindContext c) : context(std::move(c)), area(*context.area) {
    // A plain window, not a QDialog: that would bind Enter and Escape. Parented to the main
    // window, the platform keeps it above that window and it closes with it; a window of its
    // own, the main window's shortcuts do not reach its fields.
    dialog = new QWidget(context.window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("find_dialog"));
    QObject::connect(dialog, &QObject::destroyed, [this] { delete this; });
    // The routines act on the program; a dialog must not outlive it, even where the main window
    // does (as in tests).
    QObject::connect(context.lifetime, &QObject::destroyed, dialog, [w = dialog] { delete w; });
    dialog->setWindowTitle(QStringLiteral("Поиск и замена"));
    dialog->setFixedSize(380, 150);
    const QString background = context.background;
    const QString text = context.text;
    set_colours(dialog, background);
    QGridLayout* grid = create_grid();
    create_fields(*grid, background, text);
    create_buttons(*grid, background);
}

QGridLayout* FindDialog::create_grid() {
    auto* grid = new QGridLayout(dialog);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    // Rows and columns keep the size of their content; what the fixed size leaves over stays
    // empty at the right and at the bottom.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    return grid;
}

void FindDialog::create_fields(QGridLayout& grid, const QString& background, const QString& text) {
    // Created in the order the keyboard focus moves through them.
    auto label = [&](const QString& caption, int row, int v) {
        QWidget* box = cell(dialog, 10, v);
        auto* l = new QLabel(caption, box);
        set_colours(l, background, &text);
        box->layout()->addWidget(l);
        grid.addWidget(box, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    };
    auto field = [&](const char* name, int row, int v, const QString& accessible_name,
                     const QString& description) {
        QWidget* box = cell(dialog, 10, v);
        auto* f = new QLineEdit(box);
        f->setObjectName(QLatin1String(name));
        f->setAccessibleName(accessible_name);
        f->setAccessibleDescription(description);
        keep_platform_colours(f);
        set_width_in_characters(f, 30);
        new FieldKeys(f);
        box->layout()->addWidget(f);
        grid.addWidget(box, row, 1, Qt::AlignCenter);
        return f;
    };
    label(QStringLiteral("Найти:"), 0, 10);
    find_entry = field("find_entry", 0, 10, QStringLiteral("Найти"),
                       QStringLiteral("Текст, который ищется без учёта регистра"));
    find_entry->setFocus();
    label(QStringLiteral("Заменить на:"), 1, 5);
    replace_entry = field("replace_entry", 1, 5, QStringLiteral("Заменить на"),
                          QStringLiteral("Текст, которым заменяется найденный"));
}

void FindDialog::create_buttons(QGridLayout& grid, const QString& background) {
    QWidget* row_box = cell(dialog, 0, 15);
    btn_frame = new QWidget(row_box);
    btn_frame->setObjectName(QStringLiteral("btn_frame"));
    set_colours(btn_frame, background);
    row_box->layout()->addWidget(btn_frame);
    grid.addWidget(row_box, 2, 0, 1, 2, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout(btn_frame);
    buttons->setContentsMargins(5, 0, 5, 0);  // 5 pixels each side of each button
    buttons->setSpacing(10);
    auto button = [&](const QString& caption, int chars, void (FindDialog::*routine)(),
                      const QString& description) {
        auto* b = new QPushButton(caption, btn_frame);
        b->setAccessibleDescription(description);
        keep_platform_colours(b);
        set_width_in_characters(b, chars);
        QObject::connect(b, &QPushButton::clicked, dialog, [this, routine] { (this->*routine)(); });
        buttons->addWidget(b);
    };
    button(QStringLiteral("Найти"), 10, &FindDialog::find_next,
           QStringLiteral("Найти следующее место с этим текстом"));
    button(QStringLiteral("Заменить"), 10, &FindDialog::replace_current,
           QStringLiteral("Заменить найденный текст"));
    button(QStringLiteral("Заменить всё"), 12, &FindDialog::replace_all,
           QStringLiteral("Заменить этот текст во всём документе"));
}

void FindDialog::find_next() {
    const QByteArray search = find_entry->text().toUtf8();
    area.clear_find_mark();
    if (search.isEmpty()) return;
    // The cursor plays no part: the search starts after the selection, or at the start.
    const Pos from = area.selection_empty() ? 0 : area.selection_end();
    const auto match = matching::find_with_wrap(
        document_pieces(area), matching::Needle(bytes_of(search)), static_cast<std::size_t>(from));
    if (!match) {
        context.information_box(dialog, QStringLiteral("Поиск"),
                                QStringLiteral("Совпадений не найдено"));
        return;
    }
    const auto begin = static_cast<Pos>(match->begin);
    const auto end = static_cast<Pos>(match->end);
    area.set_find_mark_colours(find_match_background, find_match_foreground);
    area.set_find_mark(begin, end);
    // Selecting scrolls to the cursor after the match; the scroll that follows makes its first
    // character the one that must be shown.
    area.select_and_show(begin, end);
    area.scroll_range(end, begin);
}

void FindDialog::replace_current() {
    const QByteArray search = find_entry->text().toUtf8();
    const QByteArray replacement = replace_entry->text().toUtf8();
    if (area.selection_empty()) {
        find_next();
        return;
    }
    const matching::Text selected =
        document_pieces(area).slice(static_cast<std::size_t>(area.selection_start()),
                                    static_cast<std::size_t>(area.selection_end()));
    // Compared by the rule that found it: the full lower case of a whole word differs from the
    // one-to-one one for a final capital sigma ("ΟΣ" lowers to "ος") and for "İ" (to "i" and a
    // dot), and would leave a found match that can never be replaced.
    if (!matching::is_whole_match(selected, matching::Needle(bytes_of(search)))) return;
    area.replace_selection(bytes_of(replacement));
    find_next();
}

void FindDialog::replace_all() {
    const QByteArray search = find_entry->text().toUtf8();
    const QByteArray replacement = replace_entry->text().toUtf8();
    if (search.isEmpty()) return;
    const matching::Needle needle(bytes_of(search));
    const std::string_view with = bytes_of(replacement);
    std::int64_t count = 0;
    bool part_way = false;
    {
        std::optional<WaitCursor> wait;
        wait.emplace(context.window, context.may_be_long(area.length()));
        // A text that could grow past what the component addresses is measured first, so that
        // it is refused whole rather than replaced part of the way. Every match is one byte at
        // least.
        const auto length = static_cast<std::size_t>(area.length());
        const std::size_t most = std::max<std::size_t>(1, needle.characters());
        if (with.size() > most &&
            length + length / most * (with.size() - most) >
                static_cast<std::size_t>(TextArea::max_length) &&
            matching::replaced_size(document_pieces(area), needle, with) >
                static_cast<std::size_t>(TextArea::max_length)) {
            wait.reset();
            context.information_box(
                dialog, QStringLiteral("Замена"),
                QStringLiteral("Замена не выполнена: текст стал бы длиннее %1 байт")
                    .arg(TextArea::max_length));
            return;
        }
        area.clear_find_mark();
        // Only the stretches that change are replaced, one edit each, undone together: the undo
        // history keeps no copy of the text between them, and the colours outside them stay.
        // Matches close together go into one edit, since each edit costs the component more
        // memory and time than copying a few dozen bytes of the text between them.
        const UndoGroup group(area);
        std::size_t pos = 0;
        try {
            while (const auto edit = matching::next_edit(document_pieces(area), needle, with, pos,
                                                         replace_join_gap, replace_edit_size)) {
                area.replace_range(static_cast<Pos>(edit->begin), static_cast<Pos>(edit->end),
                                   edit->text);
                pos = edit->begin + edit->text.size();
                count += edit->count;
                if ((count & 0xFFF) == 0) wait->keep_painted();
            }
        } catch (const std::bad_alloc&) {
            part_way = true;
        }
    }
    // The cursor stands at the end, nothing is selected, the view shows the start.
    area.move_caret_keeping_view(area.length());
    area.set_first_visible_line(0);
    context.replaced_all();
    if (part_way)
        context.information_box(
            dialog, QStringLiteral("Замена"),
            QStringLiteral("Замена выполнена не во всём тексте: недостаточно памяти"));
    else
        context.information_box(dialog, QStringLiteral("Замена"),
                                QStringLiteral("Успешно заменено %1 вхождений").arg(count));
}
