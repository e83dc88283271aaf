// Qt's own file dialog made Russian: sizes with Russian plurals, "Папка", Russian dates, a
// sidebar wide enough for "Компьютер", and sorting by a column still working through the
// dialog's model.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <map>
#include <memory>

#include "app/file_dialog_model.h"

namespace {

// Runs a QFileDialog through make_file_dialog_russian and checks what its views display, reading
// the texts from the views' models. One table of entries drives both the files the fixture creates
// on disk and the texts the first test expects. The fixture shows the dialog in detail mode and
// waits until every entry is listed, so its tests start from a filled view. The filter test uses
// no fixture: it builds its own folder and dialog and works the filter list by keyboard. Qt fills
// the listing in the background, so checks that depend on it poll until it arrives.
struct Entry {
    const char* name;
    int bytes;  // -1: a folder
    const char* size;
    const char* type;  // empty: whatever the MIME database says
};

// 629 and 3 take different Russian plurals, and 1116 bytes pass 1024, so they show as 1116 / 1024
// = 1.09 with a decimal comma. Names must stay unique, because rows() uses them as keys, and only
// files may have a dot, because file_order() tells them from the folder by it.
const Entry entries[] = {
    {"Папка", -1, "", "Папка"},
    {"a.txt", 629, "629 байт", ""},
    {"b.py", 1116, "1,09 КБ", ""},
    {"c.txt", 3, "3 байта", ""},
};

class RussianFileDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Qt's dialog keeps its sidebar width and columns in the user's QtProject settings and
        // restores them: each test starts from none, in a folder of its own.
        ASSERT_TRUE(settings.isValid());
        // setPath affects only QSettings objects created after it, so both calls must come before
        // the dialog is constructed.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        dialog_owner = std::make_unique<QFileDialog>();
        QFileDialog& dialog = *dialog_owner;
        // The day is above 12, so a swapped day and month would show, and the one-digit hour shows
        // whether the hour is padded: the expected text is 21.12.2026 05:00.
        const QDateTime when(QDate(2026, 12, 21), QTime(5, 0));
        for (const Entry& e : entries) {
            const QString path = QDir(dir.path()).filePath(QString::fromUtf8(e.name));
            // A folder gets no fixed time, which is why the date check later passes over it.
            if (e.bytes < 0) {
                ASSERT_TRUE(QDir().mkdir(path));
                continue;
            }
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Only the length counts: it is what the size column is computed from.
            file.write(QByteArray(e.bytes, 'x'));
            file.flush();  // a later write would set the time again
            ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        }
        dialog.setNameFilter(QStringLiteral("All Files (*.*)"));
        make_file_dialog_russian(dialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.setDirectory(dir.path());
        dialog.show();
        // The object name is one Qt gives to a widget inside its own dialog. findChild returns
        // null if there is no such widget, and the assert below then ends the test before rows()
        // can use the pointer.
        tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        // The macro calls rows() again on each try while events are processed, so the rows have
        // time to arrive.
        QTRY_COMPARE(rows().size(), std::size(entries));
    }

    // The rows the detail view shows, by name: size, type and date as displayed.
    std::map<QString, QStringList> rows() const {
        std::map<QString, QStringList> out;
        // Model and root both come from the view, so the indexes fit whatever model the view
        // shows, a proxy included, and the rows come in displayed order.
        QAbstractItemModel* model = tree->model();
        const QModelIndex root = tree->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            // The name in column 0 becomes the key, so positions in this list are one less than
            // the column numbers: 0 is the size, 1 the type, 2 the date.
            QStringList columns;
            for (int column = 1; column < 4; ++column)
                columns << model->index(row, column, root).data().toString();
            out[model->index(row, 0, root).data().toString()] = columns;
        }
        return out;
    }

    // The file names from top to bottom as the view has them now. The folder is left out, so where
    // sorting puts it does not affect the comparison.
    QStringList file_order() const {
        QStringList names;
        QAbstractItemModel* model = tree->model();
        const QModelIndex root = tree->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QString name = model->index(row, 0, root).data().toString();
            if (name.contains('.')) names << name;
        }
        return names;
    }

    // Members are destroyed in reverse order: the dialog goes first, and only then are the two
    // temporary folders removed.
    QTemporaryDir dir;
    QTemporaryDir settings;
    std::unique_ptr<QFileDialog> dialog_owner;
    // Owned by the dialog, and valid only as long as it lives.
    QTreeView* tree = nullptr;
};

TEST_F(RussianFileDialog, ShowsSizesTypesAndDatesInRussian) {
    const auto shown = rows();
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const auto it = shown.find(QString::fromUtf8(e.name));
        ASSERT_NE(it, shown.end());
        EXPECT_EQ(it->second[0], QString::fromUtf8(e.size));
        if (*e.type) {
            EXPECT_EQ(it->second[1], QString::fromUtf8(e.type));
        }
        // No English left in the type column ("Folder", "txt File").
        EXPECT_FALSE(it->second[1].contains(QStringLiteral("Folder")));
        EXPECT_FALSE(it->second[1].contains(QStringLiteral("File")));
        if (e.bytes >= 0) {
            EXPECT_EQ(it->second[2], QStringLiteral("21.12.2026 05:00"));
        }
    }
}

TEST_F(RussianFileDialog, TheSidebarShowsItsEntriesUncut) {
    auto* sidebar = dialog_owner->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    QAbstractItemModel* places = sidebar->model();
    // Without this an empty sidebar would pass, since the loop below would check nothing.
    ASSERT_GT(places->rowCount(), 0);
    const QFontMetrics metrics = sidebar->fontMetrics();
    for (int row = 0; row < places->rowCount(); ++row) {
        // "Computer" reads "Компьютер" once Qt's Russian translations are loaded.
        QString text = places->index(row, 0).data().toString();
        // The test loads no translation itself, so the longer Russian word is measured in place of
        // the English one.
        if (text == QStringLiteral("Computer")) text = QStringLiteral("Компьютер");
        SCOPED_TRACE(text.toStdString());
        // An invalid icon size means the view leaves the choice to the style, so the style's small
        // icon size is used instead.
        const int icon = sidebar->iconSize().isValid()
                             ? sidebar->iconSize().width()
                             : sidebar->style()->pixelMetric(QStyle::PM_SmallIconSize);
        // The viewport is the part left for items inside the frame. With a text 80 pixels wide and
        // an icon of 16, it must be at least 80 + 16 + 8 = 104 wide.
        EXPECT_GE(sidebar->viewport()->width(), metrics.horizontalAdvance(text) + icon + 8);
    }
}

TEST_F(RussianFileDialog, AClickOnTheSizeHeaderSortsBySize) {
    QHeaderView* header = tree->header();
    // The middle of section 1, the size column: a section starting at 200 and 100 wide is clicked
    // at 250. Near an edge the press could start a resize instead of a sort.
    const QPoint size_header(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                             header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size_header);
    const QStringList first = file_order();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, size_header);
    QTRY_VERIFY(file_order() != first);
    // By bytes the order is 3, 629, 1116. Sorting by name would give a, b, c, and sorting the
    // displayed texts would put "1,09 КБ" before "3 байта", so neither passes for a sort by size.
    const QStringList ascending = {"c.txt", "a.txt", "b.py"};
    const QStringList descending = {"b.py", "a.txt", "c.txt"};
    const QStringList second = file_order();
    // Either direction may come first, but the second click must give the exact reverse.
    EXPECT_TRUE((first == ascending && second == descending) ||
                (first == descending && second == ascending))
        << first.join(',').toStdString() << " then " << second.join(',').toStdString();
}

// "All Files (*.*)" lists every file, a name without a dot too, as on Windows; the label stays.
// The filter is chosen in the dialog's own list by key presses.
TEST(FileDialogFilters, AllFilesListsNamesWithoutADot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two names without a dot, and one file for each of the two narrower filters.
    for (const char* name : {"Makefile", "README", "a.py", "b.txt"}) {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog;
    dialog.setNameFilter(
        QStringLiteral("Python Files (*.py);;Text Files (*.txt);;All Files (*.*)"));
    make_file_dialog_russian(dialog);
    dialog.setDirectory(dir.path());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(list && types);
    // Sorted, so the comparison does not depend on the view's order. The sort is by character
    // code, which puts the capitals of "Makefile" and "README" before "a.py".
    const auto names = [list] {
        QStringList out;
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            out << list->model()->index(row, 0, root).data().toString();
        out.sort();
        return out;
    };
    // The first filter in the list is active at the start, so only the Python file shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names() == QStringList{"a.py"}; }))
        << names().join(QLatin1Char(',')).toStdString();
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return names() == QStringList{"b.txt"}; }))
        << names().join(QLatin1Char(',')).toStdString();
    QTest::keyClick(types, Qt::Key_Down);
    // The pattern in the label is compared as displayed, so widening what the filter matches must
    // not alter its text.
    EXPECT_EQ(types->currentText(), "All Files (*.*)");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return names() == QStringList{"Makefile", "README", "a.py", "b.txt"};
    })) << names().join(QLatin1Char(',')).toStdString();
    // And back: the other filters still filter.
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return names() == QStringList{"b.txt"}; }))
        << names().join(QLatin1Char(',')).toStdString();
}

}  // namespace
