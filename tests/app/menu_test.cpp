// The menu bar read back from the window, the menu state, the context menu and the About box.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <functional>

#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

// One entry as a menu shows it: "-" a separator, "> Title" a submenu, "(*) Label" and
// "( ) Label" radio items, "[ ] Label" a check item, a command its label and its accelerator
// text after a tab.
std::vector<QString> entries_of(const QMenu* menu) {
    std::vector<QString> out;
    for (const QAction* a : menu->actions()) {
        // The order of these tests matters: a radio item is checkable too, so its exclusive group
        // has to be looked at before isCheckable(). Otherwise the marked "Consolas" would read
        // "[x] Consolas" instead of "(*) Consolas".
        if (a->isSeparator()) {
            out.push_back("-");
        } else if (a->menu()) {
            out.push_back("> " + a->text());
        } else if (a->actionGroup() && a->actionGroup()->isExclusive()) {
            out.push_back((a->isChecked() ? "(*) " : "( ) ") + a->text());
        } else if (a->isCheckable()) {
            out.push_back((a->isChecked() ? "[x] " : "[ ] ") + a->text());
        } else {
            // The text keeps its tab and accelerator, so the undo item comes out as
            // "Отменить\tCtrl+Z" and the tables must spell both parts.
            out.push_back(a->text());
        }
    }
    return out;
}

// Compares the whole title, and gives nullptr when no title matches.
QMenu* menu_titled(QMenuBar* bar, const QString& title) {
    for (QAction* a : bar->actions())
        if (a->text() == title) return a->menu();
    return nullptr;
}

// Matches by prefix, because a label may go on with a tab and its accelerator; the first match in
// menu order wins. The menu must not be null.
QAction* item(QMenu* menu, const QString& starts_with) {
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->text().startsWith(starts_with)) return a;
    return nullptr;
}

// Null when either the menu or the item is missing. The tests trigger the result at once, so the
// label passed must be the start of a real item's text.
QAction* item(EditorFixture& f, const QString& menu, const QString& label) {
    QMenu* m = menu_titled(f.window().menuBar(), menu);
    if (!m) return nullptr;
    return item(m, label);
}

struct MenuCase {
    const char* name;
    QString title;
    // Written in the notation of entries_of, separators included, so a moved or dropped "-" fails
    // the case as well.
    std::vector<QString> entries;
};

class MenuTable : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuTable, ShowsTheItemsInOrder) {
    EditorFixture f;
    // The font menu is no title of the bar but a submenu of "Формат", so it is reached through the
    // action that carries it.
    QMenu* menu = GetParam().title == "Шрифт"
                      ? item(menu_titled(f.window().menuBar(), "Формат"), "Шрифт")->menu()
                      : menu_titled(f.window().menuBar(), GetParam().title);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries_of(menu), GetParam().entries);
    EXPECT_FALSE(menu->isTearOffEnabled());
    for (const QAction* a : menu->actions()) {
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
        // The accelerator texts only show: no key is bound to any item.
        EXPECT_TRUE(a->shortcuts().isEmpty()) << a->text().toStdString();
        // An ampersand in an item's text would make the letter after it a mnemonic.
        EXPECT_FALSE(a->text().contains('&')) << a->text().toStdString();
    }
}

// Each case builds a fresh fixture, so the marks listed are the ones the program starts with:
// Consolas, the system theme, wrapping off. The names are ASCII because they become part of the
// test names, where gtest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuTable,
    ::testing::Values(
        MenuCase{"file",
                 "Файл",
                 {"Новый файл\tCtrl+N", "Открыть...\tCtrl+O", "Сохранить\tCtrl+S",
                  "Сохранить как...\tCtrl+Shift+S", "-", "Выход"}},
        MenuCase{"edit",
                 "Правка",
                 {"Отменить\tCtrl+Z", "Повторить\tCtrl+Y", "-", "Вырезать\tCtrl+X",
                  "Копировать\tCtrl+C", "Вставить\tCtrl+V", "-", "Выделить всё\tCtrl+A"}},
        MenuCase{"format",
                 "Формат",
                 {"> Шрифт", "Увеличить размер\tCtrl+Plus", "Уменьшить размер\tCtrl+Minus", "-",
                  "[ ] Перенос строк"}},
        MenuCase{"font",
                 "Шрифт",
                 {"(*) Consolas", "( ) Courier New", "( ) Arial", "( ) Segoe UI",
                  "( ) Times New Roman"}},
        MenuCase{"tools",
                 "Инструменты",
                 {"Найти и заменить...\tCtrl+F", "Статистика текста", "-",
                  "Перевести в ВЕРХНИЙ регистр", "Перевести в нижний регистр"}},
        MenuCase{"view", "Вид", {"(*) Системная тема", "( ) Темная тема", "( ) Светлая тема"}},
        MenuCase{"help", "Справка", {"О программе"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Menus, SixMenusInOrderWithoutMnemonics) {
    EditorFixture f;
    QMenuBar* bar = f.window().menuBar();
    QStringList titles;
    for (const QAction* a : bar->actions()) titles << a->text();
    // Comparing the full list also catches an added seventh title or an ampersand inside one.
    EXPECT_EQ(titles, QStringList({"Файл", "Правка", "Формат", "Инструменты", "Вид", "Справка"}));
    // The menu bar stands above the editor pane.
    EXPECT_LE(bar->geometry().bottom(), f.app().main_frame->mapTo(&f.window(), QPoint()).y());
    // Keeps the check above from passing on a collapsed bar: at y 0 with height 0 its bottom would
    // be -1, which is above any pane.
    EXPECT_GT(bar->height(), 0);
}

TEST(Menus, ThemeItemsMarkTheirModeAndRunItEvenWhenMarked) {
    EditorFixture f;  // the system asks for dark
    QAction* system = item(f, "Вид", "Системная тема");
    QAction* light = item(f, "Вид", "Светлая тема");
    QAction* dark = item(f, "Вид", "Темная тема");
    // The system theme is dark here, so a light result can only come from the item and not from
    // the system.
    light->trigger();
    EXPECT_EQ(f.app().theme_var, "light");
    EXPECT_EQ(f.app().current_applied_theme, QString("light"));
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(system->isChecked());
    // The mark stays where the user put it when the system changes its mind.
    f.system_theme = "dark";
    // Runs the check directly instead of waiting for a timer. The system says dark while light is
    // chosen, so a mark that followed the system would move at this point.
    f.app().monitor_theme();
    EXPECT_TRUE(light->isChecked());
    dark->trigger();
    EXPECT_EQ(f.app().theme_var, "dark");
    system->trigger();
    EXPECT_EQ(f.app().current_applied_theme, QString("dark"));
    // Chosen again while marked, it reads the system again.
    f.system_theme = "light";
    // Triggering the marked item of an exclusive group emits triggered but not toggled, as nothing
    // changes state. The command therefore has to hang on triggered, or this second choice would
    // leave the dark theme in place.
    system->trigger();
    EXPECT_TRUE(system->isChecked());
    EXPECT_EQ(f.app().theme_var, "system");
    EXPECT_EQ(f.app().current_applied_theme, QString("light"));
}

TEST(Menus, FontItemsMarkTheFamilyAndSetItEvenWhenMarked) {
    EditorFixture f;
    QMenu* fonts = item(menu_titled(f.window().menuBar(), "Формат"), "Шрифт")->menu();
    QAction* arial = item(fonts, "Arial");
    // Triggering must move three things together: the menu's variable, the family in use and the
    // mark, which leaves Consolas because the group is exclusive.
    arial->trigger();
    EXPECT_EQ(f.app().font_var, "Arial");
    EXPECT_EQ(f.app().font_family, "Arial");
    EXPECT_TRUE(arial->isChecked());
    EXPECT_FALSE(item(fonts, "Consolas")->isChecked());
    // The same family again is set again: the family changed behind the menu's back returns.
    f.app().font_family = "Courier New";
    // Arial is already marked, so as with the themes only a command bound to triggered runs here
    // and puts the family back.
    arial->trigger();
    EXPECT_EQ(f.app().font_family, "Arial");
    EXPECT_TRUE(arial->isChecked());
    // Changing the family must leave the size alone; 12 is also the size from which the two steps
    // up in SizeItemsStepTheSize reach 14.
    EXPECT_EQ(f.app().font_size, 12);
}

TEST(Menus, WrapItemFlipsItsStateAndPassesIt) {
    EditorFixture f;
    QAction* wrap = item(f, "Формат", "Перенос строк");
    // The item flips its own mark on a trigger, and wrap_var and word_wrap have to follow it:
    // "word" when marked, "none" when not. The second trigger shows that the way back works too.
    wrap->trigger();
    EXPECT_TRUE(f.app().wrap_var);
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(f.app().word_wrap, "word");
    wrap->trigger();
    EXPECT_FALSE(f.app().wrap_var);
    EXPECT_FALSE(wrap->isChecked());
    EXPECT_EQ(f.app().word_wrap, "none");
}

TEST(Menus, SizeItemsStepTheSize) {
    EditorFixture f;
    item(f, "Формат", "Увеличить размер")->trigger();
    item(f, "Формат", "Увеличить размер")->trigger();
    // One point a step from the starting 12: 13, then 14, and the step down below gives 13.
    EXPECT_EQ(f.app().font_size, 14);
    item(f, "Формат", "Уменьшить размер")->trigger();
    EXPECT_EQ(f.app().font_size, 13);
}

TEST(Menus, FileItemsRunTheDocumentCommands) {
    // No answers or paths are scripted, so both kinds of file dialog yield nothing and the typed
    // "x" stays unsaved up to the exit item.
    EditorFixture f;
    f.type("x");
    item(f, "Файл", "Открыть...")->trigger();
    EXPECT_EQ(f.prompts.open_dialogs, 1);
    // The tab closes the label, so the prefix cannot match "Сохранить как..." whatever the order
    // of the two items.
    item(f, "Файл", "Сохранить\t")->trigger();  // untitled: asks for a path
    EXPECT_EQ(f.prompts.save_dialogs, 1);
    item(f, "Файл", "Сохранить как...")->trigger();
    EXPECT_EQ(f.prompts.save_dialogs, 2);
    // "Выход" asks about the unsaved change, as the window's close button does.
    item(f, "Файл", "Выход")->trigger();
    // The count runs over the whole test, so 1 also shows that the open and save items before it
    // asked no question.
    EXPECT_EQ(f.prompts.questions.size(), 1);
    EXPECT_TRUE(f.window().isVisible());
    item(f, "Файл", "Новый файл")->trigger();
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - Новый файл");
    // The new document is empty, although the old one held an unsaved "x".
    EXPECT_EQ(f.area().length(), 0);
}

TEST(Menus, ToolsItemsRunTheirCommands) {
    EditorFixture f;
    // The sharp s has no single capital in the usual mapping: nine characters become the ten of
    // "STRASSE OK". Lowering cannot restore it, so the text ends as "strasse ok". A conversion
    // letter by letter would fail here.
    f.type("Straße ok");
    item(f, "Инструменты", "Перевести в ВЕРХНИЙ регистр")->trigger();
    EXPECT_EQ(f.area().text(), "STRASSE OK");
    item(f, "Инструменты", "Перевести в нижний регистр")->trigger();
    EXPECT_EQ(f.area().text(), "strasse ok");
    item(f, "Инструменты", "Статистика текста")->trigger();
    ASSERT_EQ(f.prompts.informations.size(), 1);
    // The fixture records a box as its title, a bar and its text, so this prefix checks the whole
    // title.
    EXPECT_TRUE(f.prompts.informations[0].startsWith("Статистика текста|"));
    QStringList dialogs;
    item(f, "Инструменты", "Найти и заменить...")->trigger();
    // The find dialog is a window of its own, so it is looked for among the visible top-level
    // widgets of dialog type. Comparing the full list means no other dialog may be open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &f.window() && w->isVisible() && w->windowType() == Qt::Dialog)
            dialogs << w->windowTitle();
    EXPECT_EQ(dialogs, QStringList{"Поиск и замена"});
}

TEST(Menus, EditItemsRunTheEditingCommands) {
    EditorFixture f;
    f.type("abc");
    item(f, "Правка", "Выделить всё")->trigger();
    item(f, "Правка", "Копировать")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "abc");
    // Cuts the selection made two steps earlier, so copying must leave it in place.
    item(f, "Правка", "Вырезать")->trigger();
    EXPECT_EQ(f.area().text(), "");
    item(f, "Правка", "Вставить")->trigger();
    item(f, "Правка", "Вставить")->trigger();
    EXPECT_EQ(f.area().text(), "abcabc");
    // Takes back only the second paste: two pastes in a row must stay two undo steps, or the text
    // would be empty here.
    item(f, "Правка", "Отменить")->trigger();
    EXPECT_EQ(f.area().text(), "abc");
    item(f, "Правка", "Повторить")->trigger();
    EXPECT_EQ(f.area().text(), "abcabc");
}

TEST(ContextMenu, RightClickOffersTheEditItems) {
    EditorFixture f;
    f.type("abc");
    // Gives the paste item a text that differs from the document, so that the result shows which
    // one was inserted.
    QApplication::clipboard()->setText("XY");
    QWidget* viewport = f.area().viewport();
    const QPoint at(20, 10);
    // The event is sent straight to the viewport, with the same point given locally and in screen
    // coordinates, as a right click would deliver it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    f.settle();
    // An open popup menu is a top-level widget, so it can be found without knowing which object
    // owns it.
    std::vector<QMenu*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) shown.push_back(m);
    // Only the program's own menu: the component's English one never shows.
    ASSERT_EQ(shown.size(), 1u);
    QMenu* menu = shown.front();
    EXPECT_EQ(entries_of(menu),
              std::vector<QString>({"Отменить\tCtrl+Z", "Повторить\tCtrl+Y", "-",
                                    "Вырезать\tCtrl+X", "Копировать\tCtrl+C", "Вставить\tCtrl+V",
                                    "-", "Выделить всё\tCtrl+A"}));
    for (const QAction* a : menu->actions()) EXPECT_TRUE(a->isEnabled());
    item(menu, "Вставить")->trigger();
    // Triggering an action from code does not close its popup, so the test hides it.
    menu->hide();
    // The paste lands at the caret, which typing left after "abc"; three characters and two more
    // give the column and the character count of 5 below.
    EXPECT_EQ(f.area().text(), "abcXY");
    // The same refreshes as the menu bar's item: the status bar counts the pasted text.
    EXPECT_EQ(f.status(), "Стр: 1 | Кол: 5 | Слов: 1 | Символов: 5");
}

TEST(ContextMenu, TheMenuKeyOpensItToo) {
    EditorFixture f;
    QWidget* area = f.area().widget();
    // With the keyboard as its reason the event goes to the editing widget itself, not to its
    // viewport as in the mouse test.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            area->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(area, &event);
    f.settle();
    QMenu* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) shown = m;
    ASSERT_NE(shown, nullptr);
    // Six commands and two separators; their texts are compared in the right-click test.
    EXPECT_EQ(entries_of(shown).size(), 8u);
    shown->hide();
}

TEST(About, FourteenLinesUnderItsTitle) {
    EditorFixture f;
    item(f, "Справка", "О программе")->trigger();
    ASSERT_EQ(f.prompts.informations.size(), 1);
    const QString shown = f.prompts.informations[0];
    const QString title = "О программе Skerrin|";
    ASSERT_TRUE(shown.startsWith(title));
    // Drops the title and the bar after it, which leaves the box's text alone.
    const QString text = shown.mid(title.size());
    // A closing line break would add an empty fifteenth element to the split below.
    EXPECT_FALSE(text.endsWith('\n'));
    const QStringList lines = text.split('\n');
    // The first line stands in for itself here and so always matches in the loop; its real check
    // is against the build file at the end. Reading lines[0] before the size is checked is fine,
    // since a split gives at least one element.
    const QStringList expected = {
        lines[0],  // below
        "",
        "Полноценный текстовый редактор с поддержкой",
        "базовой подсветки кода.",
        "",
        "Возможности:",
        "\u2022 Интегрированная нативная строка состояния",
        "\u2022 Инструменты поиска и замены текста",
        "\u2022 Инструмент сбора расширенной статистики документа",
        "\u2022 Переключатель регистра и перенос строк по ширине окна",
        "\u2022 Масштабирование размера шрифта и смена шрифта",
        "\u2022 Автоматическая адаптация под тему Windows (темная/светлая)",
        "",
        "Распространяется на условиях GNU GPL версии 3 или более поздней.",
    };
    // Must stop the test on a mismatch, because the loop indexes fourteen lines.
    ASSERT_EQ(lines.size(), 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    // The version is the project's own, as the build file states it.
    QFile cmake(SKERRIN_SOURCE_DIR "/CMakeLists.txt");
    ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
    // Captures the digits and dots after VERSION, so a build file that says 1.2.3 requires
    // "Skerrin 1.2.3" and a version change needs no edit here.
    const auto version = QRegularExpression(R"(project\(Skerrin VERSION ([0-9.]+))")
                             .match(QString::fromUtf8(cmake.readAll()));
    ASSERT_TRUE(version.hasMatch());
    EXPECT_EQ(lines[0], "Skerrin " + version.captured(1));
}

}  // namespace

namespace {

// A command from the menu bar, the context menu or a shortcut leaves the status bar showing
// where the caret now stands and what the document holds.
TEST(Menus, EveryWayOfRunningACommandLeavesTheStatusCurrent) {
    struct Case {
        const char* name;
        std::function<void(EditorFixture&)> run;
    };
    // Each way ends in the same command, selecting all, so a single expected status serves them
    // all.
    const Case cases[] = {
        {"menu_bar", [](EditorFixture& f) { item(f, "Правка", "Выделить всё")->trigger(); }},
        {"context_menu",
         [](EditorFixture& f) {
             QWidget* viewport = f.area().viewport();
             const QPoint at(20, 10);
             QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
             QApplication::sendEvent(viewport, &event);
             f.settle();
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) {
                     // The item is taken from the popup just opened, not from the menu bar, so it
                     // is the context menu's own route that is tested.
                     item(m, "Выделить всё")->trigger();
                     m->hide();
                 }
         }},
        // The main window has the focus, not the editing area: no key release refreshes.
        {"shortcut_elsewhere",
         [](EditorFixture& f) {
             f.app().status_label->setFocus();
             // The key goes to the label, so the shortcut has to work for the whole window, and
             // the editing area sees neither its press nor its release.
             QTest::keyClick(f.app().status_label, Qt::Key_A, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        // A new window for each case, so a status refreshed by one way cannot hide that the next
        // one leaves it stale.
        EditorFixture f;
        std::string text;
        for (int i = 0; i < 500; ++i) text += "word\n";
        f.area().add_text(text);
        f.area().move_caret_and_show(f.area().line_start(250));
        f.area().scroll_to_caret();
        f.settle();
        // Refreshes by hand, so the assertion below pins a known status that is out of date as
        // soon as the caret moves.
        f.app().update_status_bar();
        ASSERT_EQ(f.status(), "Стр: 251 | Кол: 0 | Слов: 500 | Символов: 2500");
        c.run(f);
        f.settle();
        EXPECT_EQ(f.status(), "Стр: 501 | Кол: 0 | Слов: 500 | Символов: 2500") << c.name;
    }
}

}  // namespace
