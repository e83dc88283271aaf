// The menu bar and its state, the Control-key dispatcher, the editing area's context menu and
// the About box.
#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/skerrin.h"
#include "app/window_keys.h"
#include "core/app/shortcut_table.h"
#include "editor/key_codes.h"
#include "editor/scintilla.h"

namespace {

using shortcut_table::Command;

// Menu texts carry no mnemonics: an '&' is shown as itself.
QString plain(const QString& label) {
    // The edit is made on a copy, so the caller's label stays as it was: "A&B" gives "A&&B", which
    // Qt draws with a single '&' and no underlined letter.
    QString text = label;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The accelerator text after a tab is shown at the item's right; it binds no key, the window's
// own key handler does that.
QString with_accelerator(const QString& label, const QString& accelerator) {
    // An empty accelerator adds no tab. Only the label has its '&' doubled; the accelerator is
    // appended as it stands.
    return accelerator.isEmpty() ? plain(label) : plain(label) + QLatin1Char('\t') + accelerator;
}

QMenu* add_menu(QMenuBar* bar, const QString& title) {
    QMenu* menu = bar->addMenu(plain(title));
    menu->setTearOffEnabled(false);
    return menu;
}

// Both the `takes` handler and handle_shortcuts ask this function, so they agree on which presses
// belong to the window. Command::none means that the press is not one of them.
Command command_of(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m = event.modifiers();
    // Delete and Insert are the same keys under every layout; the keypad's count too.
    const int editing_key = event.key() == Qt::Key_Delete   ? 0x2E
                            : event.key() == Qt::Key_Insert ? 0x2D
                                                            : 0;
    // These two keys are looked up before Control is required: Shift+Delete and Shift+Insert carry
    // no Control and would end as none at the test below. Alt and Meta reach the table as one
    // flag.
    if (editing_key)
        return shortcut_table::command_for_editing_key(editing_key, m.testFlag(Qt::ShiftModifier),
                                                       m.testFlag(Qt::ControlModifier),
                                                       m & (Qt::AltModifier | Qt::MetaModifier));
    // Without Control no other key has a command, so plain typing leaves here. Shift is passed on
    // because it tells Ctrl+S from Ctrl+Shift+S.
    if (!m.testFlag(Qt::ControlModifier)) return Command::none;
    return shortcut_table::command_for(virtual_key_of(event), m.testFlag(Qt::ShiftModifier));
}

// The order here is the order in the font menu. The text is both the item's label and the family
// handed to change_font, and an item starts marked only if its text equals font_var exactly.
const QStringList font_families = {QStringLiteral("Consolas"), QStringLiteral("Courier New"),
                                   QStringLiteral("Arial"), QStringLiteral("Segoe UI"),
                                   QStringLiteral("Times New Roman")};

}  // namespace

// The three state values come first because the format and view menus read them for their initial
// check marks. The Edit menu has to be filled before the end of this method, where its actions are
// copied into the context menu.
void Skerrin::create_menu() {
    // The menu state, set here and changed only by the menus' own items.
    font_var = font_family;
    wrap_var = false;
    theme_var = QStringLiteral("system");

    create_window_keys();
    auto* bar = new QMenuBar(root);
    create_file_menu(bar);
    QMenu* edit = create_edit_menu(bar);
    create_format_menu(bar);
    create_tools_menu(bar);
    create_view_menu(bar);
    create_help_menu(bar);
    root->setMenuBar(bar);

    // The editing area's right click offers the Edit menu's own items.
    context_menu = new QMenu(root);
    context_menu->setObjectName("context_menu");
    // These are the same QAction objects, not copies: an item disabled or renamed in the Edit menu
    // changes here too, and a choice in either place runs the same handler. The separators come
    // along as well.
    context_menu->addActions(edit->actions());
}

void Skerrin::create_window_keys() {
    // The handlers read context_menu and text_area when they are called, not when they are made,
    // so this can run before the context menu exists. While there is no text_area, the two widget
    // getters answer null.
    window_keys = new WindowKeys(
        context.get(), root,
        WindowKeys::Handlers{
            .takes = [](const QKeyEvent& e) { return command_of(e) != Command::none; },
            .dispatch = [this](const QKeyEvent& e) { return handle_shortcuts(e); },
            .zoom_in = [this] { zoom_in(); },
            .zoom_out = [this] { zoom_out(); },
            .context_menu = [this](const QPoint& at) { context_menu->popup(at); },
            .editing_area = [this]() -> QWidget* {
                return text_area ? text_area->widget() : nullptr;
            },
            .editing_viewport = [this]() -> QWidget* {
                return text_area ? text_area->viewport() : nullptr;
            },
        });
}

// Adds an item that runs `run` and then refreshes the status bar. The accelerator is only shown,
// so a new shortcut also needs an entry in the shortcut table and a case in handle_shortcuts. The
// connection hangs on `context`: once that object is destroyed, the handler is no longer called.
QAction* Skerrin::add_command(QMenu* menu, const QString& label, const QString& accelerator,
                              std::function<void()> run) {
    QAction* action = menu->addAction(with_accelerator(label, accelerator));
    // A menu item has no key release to refresh the status bar after it.
    QObject::connect(action, &QAction::triggered, context.get(), [this, run = std::move(run)] {
        run();
        update_status_bar();
    });
    return action;
}

QMenu* Skerrin::create_file_menu(QMenuBar* bar) {
    QMenu* file = add_menu(bar, QStringLiteral("Файл"));
    // The commands that change the document, or start a load or save, wait while one runs
    // (changing_commands).
    changing_commands.push_back(add_command(file, QStringLiteral("Новый файл"),
                                            QStringLiteral("Ctrl+N"), [this] { new_file(); }));
    changing_commands.push_back(add_command(file, QStringLiteral("Открыть..."),
                                            QStringLiteral("Ctrl+O"), [this] { open_file(); }));
    changing_commands.push_back(add_command(file, QStringLiteral("Сохранить"),
                                            QStringLiteral("Ctrl+S"), [this] { save_file(); }));
    changing_commands.push_back(add_command(file, QStringLiteral("Сохранить как..."),
                                            QStringLiteral("Ctrl+Shift+S"),
                                            [this] { save_file_as(); }));
    file->addSeparator();
    // Exit is not put in changing_commands, so it is not among the items that wait for a load or
    // save.
    add_command(file, QStringLiteral("Выход"), QString(), [this] { confirm_exit(); });
    return file;
}

QMenu* Skerrin::create_edit_menu(QMenuBar* bar) {
    QMenu* edit = add_menu(bar, QStringLiteral("Правка"));
    changing_commands.push_back(add_command(edit, QStringLiteral("Отменить"),
                                            QStringLiteral("Ctrl+Z"), [this] { undo_action(); }));
    changing_commands.push_back(add_command(edit, QStringLiteral("Повторить"),
                                            QStringLiteral("Ctrl+Y"), [this] { redo_action(); }));
    edit->addSeparator();
    changing_commands.push_back(add_command(edit, QStringLiteral("Вырезать"),
                                            QStringLiteral("Ctrl+X"), [this] { cut_text(); }));
    // Copy, and Select all below, stay out of changing_commands. handle_shortcuts lets the same
    // two through while documents->working() is true, so the menu and the keys follow one rule; a
    // change to either list needs the same change in the other.
    add_command(edit, QStringLiteral("Копировать"), QStringLiteral("Ctrl+C"),
                [this] { copy_text(); });
    changing_commands.push_back(add_command(edit, QStringLiteral("Вставить"),
                                            QStringLiteral("Ctrl+V"), [this] { paste_text(); }));
    edit->addSeparator();
    add_command(edit, QStringLiteral("Выделить всё"), QStringLiteral("Ctrl+A"),
                [this] { select_all(); });
    return edit;
}

void Skerrin::create_format_menu(QMenuBar* bar) {
    QMenu* format = add_menu(bar, QStringLiteral("Формат"));
    QMenu* fonts = format->addMenu(plain(QStringLiteral("Шрифт")));
    fonts->setTearOffEnabled(false);
    auto* font_group = new QActionGroup(fonts);
    // The group keeps one family marked at a time: marking an item clears the one before it.
    font_group->setExclusive(true);
    for (const QString& family : font_families) {
        QAction* item = fonts->addAction(plain(family));
        item->setCheckable(true);
        item->setChecked(family == font_var);
        font_group->addAction(item);
        // Choosing the marked item runs the operation again, with the same family.
        QObject::connect(item, &QAction::triggered, context.get(), [this, item, family] {
            font_var = family;
            // Setting the mark from code does not emit triggered, so this cannot call the handler
            // again.
            item->setChecked(true);
            change_font(family);
        });
    }
    add_command(format, QStringLiteral("Увеличить размер"), QStringLiteral("Ctrl+Plus"),
                [this] { zoom_in(); });
    add_command(format, QStringLiteral("Уменьшить размер"), QStringLiteral("Ctrl+Minus"),
                [this] { zoom_out(); });
    format->addSeparator();
    QAction* wrap = format->addAction(plain(QStringLiteral("Перенос строк")));
    wrap->setCheckable(true);
    wrap->setChecked(wrap_var);
    QObject::connect(wrap, &QAction::triggered, context.get(), [this, wrap] {
        // wrap_var decides and the mark follows it. Qt has already flipped the mark when this
        // runs, so from the initial false the first click makes wrap_var true, finds the item
        // checked, and calls toggle_wrap(true).
        wrap_var = !wrap_var;
        wrap->setChecked(wrap_var);
        toggle_wrap(wrap_var);
    });
}

void Skerrin::create_tools_menu(QMenuBar* bar) {
    QMenu* tools = add_menu(bar, QStringLiteral("Инструменты"));
    // Find and replace waits like the editing commands, and handle_shortcuts likewise swallows its
    // key during a load or save. The statistics item below is left out of changing_commands.
    changing_commands.push_back(add_command(tools, QStringLiteral("Найти и заменить..."),
                                            QStringLiteral("Ctrl+F"),
                                            [this] { show_find_replace_dialog(); }));
    add_command(tools, QStringLiteral("Статистика текста"), QString(),
                [this] { show_statistics(); });
    tools->addSeparator();
    changing_commands.push_back(add_command(tools, QStringLiteral("Перевести в ВЕРХНИЙ регистр"),
                                            QString(), [this] { convert_to_upper(); }));
    changing_commands.push_back(add_command(tools, QStringLiteral("Перевести в нижний регистр"),
                                            QString(), [this] { convert_to_lower(); }));
}

void Skerrin::create_view_menu(QMenuBar* bar) {
    QMenu* view = add_menu(bar, QStringLiteral("Вид"));
    auto* theme_group = new QActionGroup(view);
    theme_group->setExclusive(true);
    // Each pair is the label shown and the mode text given to set_theme_mode. create_menu sets
    // theme_var to "system", so the first item starts marked; a mode text changed here has to
    // change there too.
    const std::pair<QString, QString> themes[] = {
        {QStringLiteral("Системная тема"), QStringLiteral("system")},
        {QStringLiteral("Темная тема"), QStringLiteral("dark")},
        {QStringLiteral("Светлая тема"), QStringLiteral("light")},
    };
    for (const auto& [label, mode] : themes) {
        QAction* item = view->addAction(plain(label));
        item->setCheckable(true);
        item->setChecked(mode == theme_var);
        theme_group->addAction(item);
        // The handler holds its own copy of `mode`, as the array of pairs is gone when this method
        // returns.
        QObject::connect(item, &QAction::triggered, context.get(), [this, item, mode] {
            theme_var = mode;
            item->setChecked(true);
            set_theme_mode(mode);
        });
    }
}

void Skerrin::create_help_menu(QMenuBar* bar) {
    QMenu* help = add_menu(bar, QStringLiteral("Справка"));
    add_command(help, QStringLiteral("О программе"), QString(), [this] { show_about(); });
}

// Runs the command of a press and tells whether the press was taken. During a save, for example,
// Ctrl+V returns true with nothing pasted, Ctrl+C still copies, and a press without a command
// returns false as at any other time.
bool Skerrin::handle_shortcuts(const QKeyEvent& event) {
    // Control letters, and the clipboard keys Shift+Delete, Control+Insert and Shift+Insert.
    const Command pressed = command_of(event);
    // Presses made while a file is read or written are held and come here after the work
    // (held_input). One that still arrives meanwhile is taken and does nothing, as the menu
    // items of those commands do (the component would act on some of them itself).
    if (documents->working() && pressed != Command::none && pressed != Command::copy &&
        pressed != Command::select_all)
        return true;
    // There is no default case: a Command value added without a case here would do nothing, yet
    // the press would still be taken, since control falls to the refresh and the final true.
    switch (pressed) {
        case Command::none:
            return false;
        case Command::new_file:
            new_file();
            break;
        case Command::open_file:
            open_file();
            break;
        case Command::save_file:
            save_file();
            break;
        case Command::save_file_as:
            save_file_as();
            break;
        case Command::find_replace:
            show_find_replace_dialog();
            break;
        case Command::select_all:
            select_all();
            break;
        case Command::copy:
            copy_text();
            break;
        case Command::paste:
            paste_text();
            break;
        case Command::cut:
            cut_text();
            break;
        case Command::undo:
            undo_action();
            break;
        case Command::redo:
            redo_action();
            break;
    }
    // The focus may be outside the editing area, whose key release would refresh it.
    update_status_bar();
    // True means that the press was a command, not that it had an effect: an undo with nothing to
    // undo is taken too.
    return true;
}

void Skerrin::show_about() {
    // SKERRIN_VERSION is joined to the name by the compiler, so it must be a string literal. Each
    // empty QString becomes a blank line when the list is joined.
    const QStringList lines = {
        QStringLiteral("Skerrin " SKERRIN_VERSION),
        QString(),
        QStringLiteral("Полноценный текстовый редактор с поддержкой"),
        QStringLiteral("базовой подсветки кода."),
        QString(),
        QStringLiteral("Возможности:"),
        QStringLiteral("• Интегрированная нативная строка состояния"),
        QStringLiteral("• Инструменты поиска и замены текста"),
        QStringLiteral("• Инструмент сбора расширенной статистики документа"),
        QStringLiteral("• Переключатель регистра и перенос строк по ширине окна"),
        QStringLiteral("• Масштабирование размера шрифта и смена шрифта"),
        QStringLiteral("• Автоматическая адаптация под тему Windows (темная/светлая)"),
        QString(),
        QStringLiteral("Распространяется на условиях GNU GPL версии 3 или более поздней."),
    };
    prompts.information_box(QStringLiteral("О программе Skerrin"), lines.join(QLatin1Char('\n')));
}
