// What a screen reader is told about the window's parts and the find dialog's fields and
// buttons, read through Qt's accessibility interface.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editor/gutter.h"
#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

// One row of expectations for a widget. A null widget is a failure of that row, not a row to skip.
struct Named {
    const char* part;
    QWidget* widget;
    const char* name;  // nullptr: the widget's own text is its name
    const char* description;
};

// The ASSERT lines return from this function alone, so a widget that is missing stops its own row
// and the caller's loop goes on to the next. The trace puts the part's name into each failure
// message.
void expect_named(const Named& n) {
    SCOPED_TRACE(n.part);
    ASSERT_NE(n.widget, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(n.widget);
    ASSERT_NE(iface, nullptr);
    // A row without a name still has to pass the check below that the name is not empty.
    if (n.name) {
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(n.name));
    }
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(iface->text(QAccessible::Description), QString::fromUtf8(n.description));
}

TEST(AccessibleNames, TheMainWindowsParts) {
    EditorFixture f;
    Skerrin& s = f.app();
    const Named parts[] = {
        {"editing area", f.area().widget(), "Текст документа", "Область правки документа"},
        {"gutter", s.line_numbers, "Номера строк", "Номера строк, видимых в области правки"},
        {"status bar", s.status_bar, "Строка состояния",
         "Строка и столбец курсора, число слов и символов документа"},
        {"status text", s.status_label, nullptr,
         "Строка и столбец курсора, число слов и символов документа"},
    };
    for (const Named& n : parts) expect_named(n);
    // The status text is read as it stands.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(s.status_label);
    ASSERT_NE(status, nullptr);
    // The table gives this label no fixed name, so its exact text is compared here with what the
    // fixture reports.
    EXPECT_EQ(status->text(QAccessible::Name), f.status());
}

TEST(AccessibleNames, TheFindDialogsFieldsAndButtons) {
    EditorFixture f;
    f.app().show_find_replace_dialog();
    f.settle();
    QWidget* dialog = nullptr;
    // The dialog is a window of its own, so it is looked for among the top-level widgets, by its
    // exact title.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("Поиск и замена")) dialog = w;
    ASSERT_NE(dialog, nullptr);
    // Captions are compared whole, so "Заменить" does not pick up "Заменить всё". A caption that
    // is not found gives null, which expect_named reports under that button's row.
    auto button = [&](const char* caption) -> QWidget* {
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(caption)) return b;
        return nullptr;
    };
    // The two fields are told apart by their object names, which the dialog must therefore keep.
    const Named parts[] = {
        {"find field", dialog->findChild<QLineEdit*>("find_entry"), "Найти",
         "Текст, который ищется без учёта регистра"},
        {"replace field", dialog->findChild<QLineEdit*>("replace_entry"), "Заменить на",
         "Текст, которым заменяется найденный"},
        {"find button", button("Найти"), "Найти", "Найти следующее место с этим текстом"},
        {"replace button", button("Заменить"), "Заменить", "Заменить найденный текст"},
        {"replace all button", button("Заменить всё"), "Заменить всё",
         "Заменить этот текст во всём документе"},
    };
    for (const Named& n : parts) expect_named(n);
}

}  // namespace
