// The window's key handler: Control shortcuts by physical key under Latin and Russian layouts,
// the size keys by character, and what each press leaves to the widgets.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"

namespace {

// Counts the key presses that reach a widget past the application's filters, the modifier
// keys' own presses aside.
class PressCounter : public QObject {
  public:
    explicit PressCounter(QWidget* w) { w->installEventFilter(this); }
    int presses = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Control:
            case Qt::Key_Shift:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
                break;
            default:
                ++presses;
        }
        return false;
    }
};

// A Control-key world in which every shortcut leaves a trace: a file "ab" opened, "cd" and "ef"
// typed, each an undo step of its own, "ef" undone (so one redo waits), "cd" selected, "XY" on the
// clipboard.
class ShortcutWorld {
  public:
    ShortcutWorld() {
        path = dir.filePath("saved.py");
        write_bytes(path, "ab");
        f.app().open_file_by_path(path);
        f.finish_work();
        // The component runs contiguous insertions together into one undo step; an empty
        // group between them keeps them apart.
        auto step = [this] {
            f.area().begin_undo_group();
            f.area().end_undo_group();
        };
        step();
        f.type("cd");
        step();
        f.type("ef");
        f.area().undo();
        f.area().select_and_show(2, 4);
        QApplication::clipboard()->setText(QStringLiteral("XY"));
        f.settle();
        size = f.app().font_size;
        title = f.window().windowTitle();
    }

    // Every trace that differs from the start, in a fixed order.
    std::string traces() {
        f.settle();
        f.finish_work();  // a save started by a key
        std::string out;
        auto add = [&out](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
        if (f.window().windowTitle() != title)
            add("title:" + f.window().windowTitle().toStdString());
        if (f.prompts.open_dialogs) add("open_dialog");
        if (f.prompts.save_dialogs) add("save_dialog");
        if (read_bytes(path) != "ab") add("file:" + read_bytes(path));
        const std::string text = f.area().text();
        if (text != "abcd") add("text:" + text);
        const std::string clip = QApplication::clipboard()->text().toStdString();
        if (clip != "XY") add("clipboard:" + clip);
        const auto anchor = f.area().anchor();
        const auto caret = f.area().caret();
        if (text == "abcd" && (anchor != 2 || caret != 4))
            add("selection:" + std::to_string(anchor) + "-" + std::to_string(caret));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &f.window() && w->isVisible() && w->windowType() == Qt::Dialog)
                add("dialog:" + w->windowTitle().toStdString());
        if (f.app().font_size != size) add("size:" + std::to_string(f.app().font_size));
        return out;
    }

    QTemporaryDir dir;
    QString path;
    EditorFixture f;
    int size = 0;
    QString title;
};

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    unsigned keycode;  // the X11 keycode of the physical key (evdev + 8)
    int virtual_key;   // the Windows code of the same physical key
    QString text;
    std::string traces;  // what the press did
    bool consumed;       // whether the press was kept from the editing area
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

QKeyEvent press_of(const KeyCase& c) {
    return QKeyEvent(QEvent::KeyPress, c.key, c.modifiers, c.keycode, quint32(c.virtual_key), 0,
                     c.text);
}

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, PressRunsItsCommandOnce) {
    ShortcutWorld w;
    PressCounter counter(w.f.area().widget());
    QKeyEvent event = press_of(GetParam());
    QApplication::sendEvent(w.f.area().widget(), &event);
    EXPECT_EQ(w.traces(), GetParam().traces);
    EXPECT_EQ(counter.presses == 0, GetParam().consumed);
}

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto alt = Qt::AltModifier;

// Qt gives a Control press under the US layout its control character; under Russian alone the
// Cyrillic letter and its code; with a Latin group beside Russian the Latin code and the
// Cyrillic text. The physical key is the same in all three.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"save_latin", Qt::Key_S, ctrl, 39, 'S', "\x13", "file:abcd", true},
        KeyCase{"save_russian", 0x42B, ctrl, 39, 'S', "ы", "file:abcd", true},
        KeyCase{"save_latin_code_russian_text", Qt::Key_S, ctrl, 39, 'S', "ы", "file:abcd", true},
        KeyCase{"save_with_alt", Qt::Key_S, ctrl | alt, 39, 'S', "\x13", "file:abcd", true},
        KeyCase{"save_as_latin", Qt::Key_S, ctrl | shift, 39, 'S', "\x13", "save_dialog", true},
        KeyCase{"save_as_russian", 0x42B, ctrl | shift, 39, 'S', "Ы", "save_dialog", true},
        KeyCase{"new_latin", Qt::Key_N, ctrl, 57, 'N', "\x0e",
                "title:Skerrin - Новый файл text:", true},
        KeyCase{"new_with_shift", Qt::Key_N, ctrl | shift, 57, 'N', "\x0e",
                "title:Skerrin - Новый файл text:", true},
        KeyCase{"new_russian", 0x422, ctrl, 57, 'N', "т", "title:Skerrin - Новый файл text:", true},
        KeyCase{"open_latin", Qt::Key_O, ctrl, 32, 'O', "\x0f", "open_dialog", true},
        KeyCase{"open_russian", 0x429, ctrl, 32, 'O', "щ", "open_dialog", true},
        KeyCase{"find_latin", Qt::Key_F, ctrl, 41, 'F', "\x06", "dialog:Поиск и замена", true},
        KeyCase{"find_russian", 0x410, ctrl, 41, 'F', "а", "dialog:Поиск и замена", true},
        KeyCase{"select_all_latin", Qt::Key_A, ctrl, 38, 'A', "\x01", "selection:0-4", true},
        KeyCase{"select_all_russian", 0x424, ctrl, 38, 'A', "ф", "selection:0-4", true},
        KeyCase{"copy_latin", Qt::Key_C, ctrl, 54, 'C', "\x03", "clipboard:cd", true},
        KeyCase{"copy_russian", 0x421, ctrl, 54, 'C', "с", "clipboard:cd", true},
        KeyCase{"paste_latin", Qt::Key_V, ctrl, 55, 'V', "\x16", "text:abXY", true},
        KeyCase{"paste_russian", 0x41C, ctrl, 55, 'V', "м", "text:abXY", true},
        KeyCase{"cut_latin", Qt::Key_X, ctrl, 53, 'X', "\x18", "text:ab clipboard:cd", true},
        KeyCase{"cut_russian", 0x427, ctrl, 53, 'X', "ч", "text:ab clipboard:cd", true},
        KeyCase{"undo_latin", Qt::Key_Z, ctrl, 52, 'Z', "\x1a", "text:ab", true},
        KeyCase{"undo_russian", 0x42F, ctrl, 52, 'Z', "я", "text:ab", true},
        KeyCase{"undo_with_shift", Qt::Key_Z, ctrl | shift, 52, 'Z', "\x1a", "text:ab", true},
        KeyCase{"redo_latin", Qt::Key_Y, ctrl, 29, 'Y', "\x19", "text:abcdef", true},
        KeyCase{"redo_russian", 0x41D, ctrl, 29, 'Y', "н", "text:abcdef", true},
        // Letters outside the table: nothing of the program's own, and no letter typed.
        KeyCase{"b_latin", Qt::Key_B, ctrl, 56, 'B', "\x02", "", false},
        KeyCase{"b_russian", 0x418, ctrl, 56, 'B', "и", "", true},
        KeyCase{"p_latin", Qt::Key_P, ctrl, 33, 'P', "\x10", "", false},
        KeyCase{"p_russian", 0x417, ctrl, 33, 'P', "з", "", true},
        // The size keys go by the character typed.
        KeyCase{"equal", Qt::Key_Equal, ctrl, 21, 0xBB, "=", "size:13", true},
        KeyCase{"plus", Qt::Key_Plus, ctrl | shift, 21, 0xBB, "+", "size:13", true},
        KeyCase{"minus", Qt::Key_Minus, ctrl, 20, 0xBD, "-", "size:11", true},
        KeyCase{"keypad_plus", Qt::Key_Plus, ctrl | Qt::KeypadModifier, 86, 0x6B, "+", "size:13",
                true},
        KeyCase{"keypad_minus", Qt::Key_Minus, ctrl | Qt::KeypadModifier, 82, 0x6D, "-", "size:11",
                true},
        KeyCase{"equal_without_text", Qt::Key_Equal, ctrl, 21, 0xBB, "", "size:13", true},
        // A layout that puts "=" on another key: that key grows, and "=" is not a letter code.
        KeyCase{"equal_elsewhere", Qt::Key_Equal, ctrl | shift, 19, 0x30, "=", "size:13", true},
        // Without Control the keys type, whatever they are.
        KeyCase{"s_typed", Qt::Key_S, Qt::NoModifier, 39, 'S', "s", "text:abs", false},
        KeyCase{"russian_typed", 0x42B, Qt::NoModifier, 39, 'S', "ы", "text:abы", false},
        KeyCase{"equal_typed", Qt::Key_Equal, Qt::NoModifier, 21, 0xBB, "=", "text:ab=", false},
        // Control with Alt typing a character is AltGr on Windows: it types, also on the keys of
        // the program's shortcuts (Polish AltGr+S "ś", AltGr+N "ń").
        KeyCase{"altgr_at", Qt::Key_At, ctrl | alt, 24, 'Q', "@", "text:ab@", false},
        KeyCase{"altgr_s", Qt::Key_S, ctrl | alt, 39, 'S', "ś", "text:abś", false},
        KeyCase{"altgr_n", Qt::Key_N, ctrl | alt, 57, 'N', "ń", "text:abń", false},
        KeyCase{"altgr_x", Qt::Key_X, ctrl | alt, 53, 'X', "ź", "text:abź", false},
        KeyCase{"altgr_minus", Qt::Key_Minus, ctrl | alt, 20, 0xBD, "–", "text:ab–", false},
        // The clipboard keys of every Windows text field.
        KeyCase{"shift_delete_cuts", Qt::Key_Delete, shift, 119, 0x2E, "", "text:ab clipboard:cd",
                true},
        KeyCase{"keypad_shift_delete_cuts", Qt::Key_Delete, shift | Qt::KeypadModifier, 91, 0x2E,
                "", "text:ab clipboard:cd", true},
        KeyCase{"ctrl_insert_copies", Qt::Key_Insert, ctrl, 118, 0x2D, "", "clipboard:cd", true},
        KeyCase{"shift_insert_pastes", Qt::Key_Insert, shift, 118, 0x2D, "", "text:abXY", true},
        KeyCase{"delete_deletes", Qt::Key_Delete, Qt::NoModifier, 119, 0x2E, "\x7f", "text:ab",
                false},
        KeyCase{"ctrl_shift_insert_nothing", Qt::Key_Insert, ctrl | shift, 118, 0x2D, "", "",
                false},
        KeyCase{"alt_shift_delete_nothing", Qt::Key_Delete, alt | shift, 119, 0x2E, "", "", false},
        // Control with the editing keys is the component's: by word, to the ends.
        KeyCase{"word_left", Qt::Key_Left, ctrl, 113, 0x25, "", "selection:0-0", false},
        KeyCase{"document_end", Qt::Key_End, ctrl, 115, 0x23, "", "selection:4-4", false},
        // An event made by a program, with no physical key: read by its Latin letter only.
        KeyCase{"synthetic_latin", Qt::Key_S, ctrl, 0, 0, "\x13", "file:abcd", true},
        KeyCase{"synthetic_russian", 0x42B, ctrl, 0, 0, "ы", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shortcuts, PressesAnywhereInTheMainWindowAreTaken) {
    ShortcutWorld w;
    const KeyCase save{"save", Qt::Key_S, ctrl, 39, 'S', "\x13", "", true};
    const std::vector<QWidget*> targets = {&w.f.window(), w.f.app().status_label,
                                           w.f.app().main_frame, w.f.app().scrollbar_y,
                                           w.f.area().viewport()};
    for (QWidget* target : targets) {
        QFile::remove(w.path);
        QKeyEvent event = press_of(save);
        QApplication::sendEvent(target, &event);
        w.f.finish_work();
        EXPECT_EQ(read_bytes(w.path), "abcd") << target->metaObject()->className();
    }
}

TEST(Shortcuts, OtherWindowsKeepTheirKeys) {
    ShortcutWorld w;
    // A window of its own, like a message box or a file dialog, parented to the main window.
    QDialog dialog(&w.f.window());
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    PressCounter counter(field);
    for (const KeyCase& c : {KeyCase{"save", Qt::Key_S, ctrl, 39, 'S', "\x13", "", false},
                             KeyCase{"find", Qt::Key_F, ctrl, 41, 'F', "\x06", "", false},
                             KeyCase{"grow", Qt::Key_Equal, ctrl, 21, 0xBB, "=", "", false},
                             KeyCase{"b", 0x418, ctrl, 56, 'B', "и", "", false}}) {
        QKeyEvent event = press_of(c);
        QApplication::sendEvent(field, &event);
    }
    EXPECT_EQ(counter.presses, 4);
    dialog.hide();
    EXPECT_EQ(w.traces(), "");
}

// Qt first offers a press to the focus widget as a shortcut override; a shortcut of the window
// would take it otherwise. The program claims its own keys there and runs them at the press.
TEST(Shortcuts, OverrideClaimsOnlyTheProgramsKeys) {
    struct Case {
        KeyCase key;
        bool claimed;
    };
    ShortcutWorld w;
    for (const Case& c : {Case{{"save", Qt::Key_S, ctrl, 39, 'S', "\x13", "", true}, true},
                          Case{{"save_ru", 0x42B, ctrl, 39, 'S', "ы", "", true}, true},
                          Case{{"grow", Qt::Key_Equal, ctrl, 21, 0xBB, "=", "", true}, true},
                          Case{{"b", Qt::Key_B, ctrl, 56, 'B', "\x02", "", false}, false},
                          Case{{"s", Qt::Key_S, Qt::NoModifier, 39, 'S', "s", "", false}, false}}) {
        QKeyEvent event(QEvent::ShortcutOverride, c.key.key, c.key.modifiers, c.key.keycode,
                        quint32(c.key.virtual_key), 0, c.key.text);
        event.ignore();
        QApplication::sendEvent(w.f.area().widget(), &event);
        EXPECT_EQ(event.isAccepted(), c.claimed) << c.key.name;
    }
    // Claiming runs nothing.
    EXPECT_EQ(w.traces(), "");
}

TEST(Shortcuts, AWindowShortcutDoesNotTakeTheProgramsKeys) {
    ShortcutWorld w;
    int stolen = 0;
    for (const auto& sequence :
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_S)}) {
        auto* shortcut = new QShortcut(sequence, &w.f.window());
        QObject::connect(shortcut, &QShortcut::activated, [&stolen] { ++stolen; });
    }
    PressCounter counter(w.f.area().widget());
    QTest::keyClick(w.f.area().widget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.f.area().widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stolen, 0);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(w.traces(), "file:abXY text:abXY");
}

TEST(Shortcuts, RepeatedPressesRunEachTime) {
    ShortcutWorld w;
    for (int i = 0; i < 3; ++i) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_V, ctrl, 55, 'V', 0, "\x16", i > 0);
        QApplication::sendEvent(w.f.area().widget(), &event);
    }
    EXPECT_EQ(w.traces(), "text:abXYXYXY");
}

TEST(Shortcuts, TheFindDialogKeepsItsKeys) {
    ShortcutWorld w;
    w.f.app().show_find_replace_dialog();
    w.f.settle();
    QWidget* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &w.f.window() && top->isVisible() && top->windowType() == Qt::Dialog)
            dialog = top;
    ASSERT_NE(dialog, nullptr);
    const auto fields = dialog->findChildren<QLineEdit*>();
    ASSERT_FALSE(fields.isEmpty());
    for (QLineEdit* field : fields) {
        PressCounter counter(field);
        for (const KeyCase& c : {KeyCase{"find", Qt::Key_F, ctrl, 41, 'F', "\x06", "", false},
                                 KeyCase{"find_ru", 0x410, ctrl, 41, 'F', "а", "", false},
                                 KeyCase{"save", Qt::Key_S, ctrl, 39, 'S', "\x13", "", false},
                                 KeyCase{"save_ru", 0x42B, ctrl, 39, 'S', "ы", "", false}}) {
            QKeyEvent event = press_of(c);
            QApplication::sendEvent(field, &event);
        }
        EXPECT_EQ(counter.presses, 4);
        EXPECT_EQ(field->text(), "");
    }
    // Still the one dialog, and nothing saved.
    EXPECT_EQ(w.traces(), "dialog:Поиск и замена");
    // The same keys in the main window work.
    QKeyEvent save = press_of({"save", Qt::Key_S, ctrl, 39, 'S', "\x13", "", true});
    QApplication::sendEvent(w.f.area().widget(), &save);
    EXPECT_EQ(w.traces(), "file:abcd dialog:Поиск и замена");
}

// The same keys as real presses: Qt offers each as a shortcut override first, then delivers it.
TEST(Shortcuts, AltGrLettersAndClipboardKeysAsRealPresses) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::string traces;
    };
    const Case cases[] = {
        {"altgr_s_types", Qt::Key_S, ctrl | alt, "ś", "text:abś"},
        {"altgr_n_types", Qt::Key_N, ctrl | alt, "ń", "text:abń"},
        {"ctrl_alt_s_saves", Qt::Key_S, ctrl | alt, "\x13", "file:abcd"},
        {"ctrl_alt_s_without_text_saves", Qt::Key_S, ctrl | alt, "", "file:abcd"},
        {"shift_delete_cuts", Qt::Key_Delete, shift, "", "text:ab clipboard:cd"},
        {"ctrl_insert_copies", Qt::Key_Insert, ctrl, "", "clipboard:cd"},
        {"shift_insert_pastes", Qt::Key_Insert, shift, "", "text:abXY"},
    };
    for (const Case& c : cases) {
        ShortcutWorld w;
        QWidget* area = w.f.area().widget();
        QTest::sendKeyEvent(QTest::Press, area, c.key, c.text, c.modifiers);
        QTest::sendKeyEvent(QTest::Release, area, c.key, c.text, c.modifiers);
        EXPECT_EQ(w.traces(), c.traces) << c.name;
        // With their refreshes: the status bar counts the text as it now is.
        const std::string text = w.f.area().text();
        const auto chars = QString::fromStdString(text).size();
        EXPECT_TRUE(w.f.status().endsWith(QStringLiteral("Символов: %1").arg(chars))) << c.name;
    }
}

}  // namespace
