// Dropping files from a file manager: they open as Open opens them, with the same boxes; dropped
// text is still inserted; links to no local file do nothing.
#include "app/file_drops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "editor/scintilla.h"
#include "support/drops.h"
#include "support/files.h"
#include "support/fixture.h"

namespace {

// Simulates drops with drop_on and checks the window title, the text and the recorded boxes of an
// EditorFixture. One parameterised test takes a file or folder through the same steps on either
// drop target; the plain tests cover several links at once, dropped text and a web link. The
// result of drop_on tells only whether the drop was accepted: it is true even where opening the
// file then fails. Opening happens after the drop, so the tests wait for its outcome before they
// compare anything.
enum class Target { editing_area, window };

// The editing area is a scrolling widget, and Qt delivers drops on such a widget to its viewport.
QWidget* widget_of(EditorFixture& f, Target target) {
    return target == Target::editing_area ? f.area().viewport() : &f.window();
}

struct DropCase {
    const char* name;
    Target target;
    const char* file_bytes;  // nullptr: the dropped name is a folder
    bool loads;
    // Null in a failing case means that only the opening words of the box are compared. Cases that
    // load never read it.
    const char* error;  // the load box's description, when it fails
};

class FileDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(FileDrop, OpensAsOpenDoes) {
    const DropCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A name outside ASCII also checks that the path survives being turned into a URL and back.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("брошен.py"));
    if (c.file_bytes)
        write_bytes(path, c.file_bytes);
    else
        ASSERT_TRUE(QDir().mkdir(path));
    EditorFixture f;
    // Gives the editor something to lose: a failed load must leave this text alone, and a
    // successful one replaces it without asking a question.
    f.type("keep me");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    // File managers also offer the path as text; the file must win over inserting it.
    data->setText(path);
    EXPECT_TRUE(drop_on(widget_of(f, c.target), data));
    // Opened once the drop is over.
    QTRY_VERIFY(c.loads ? f.window().windowTitle() == "Skerrin - брошен.py"
                        : !f.prompts.errors.isEmpty());
    f.settle();
    if (c.loads) {
        EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
        EXPECT_EQ(f.area().text(), c.file_bytes);
        EXPECT_EQ(f.app().current_file, path);
        EXPECT_TRUE(f.prompts.questions.isEmpty());
    } else {
        // Exactly one box: a failure reported twice would not pass.
        ASSERT_EQ(f.prompts.errors.size(), 1);
        const QString box = QStringLiteral("Ошибка|Не удалось открыть файл:\n");
        if (c.error) {
            EXPECT_EQ(f.prompts.errors[0], box + QString::fromUtf8(c.error));
        } else {
            EXPECT_TRUE(f.prompts.errors[0].startsWith(box)) << f.prompts.errors[0].toStdString();
        }
        EXPECT_EQ(f.area().text(), "keep me");
        EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    }
    delete data;
}

// Each case's name becomes the end of its test's name, so names must be unique and hold only
// letters, digits and underscores. In the last case 0xCF needs a continuation byte after it and
// 0xF0 is not one, so the content cannot be read as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Drops, FileDrop,
    ::testing::Values(
        DropCase{"file_on_the_editing_area", Target::editing_area, "x = 1\n# заметка\n", true, ""},
        DropCase{"file_on_the_window", Target::window, "y = 2", true, ""},
        DropCase{"folder", Target::editing_area, nullptr, false, "это папка, а не файл"},
        DropCase{"invalid_utf8", Target::editing_area, "\xcf\xf0\xe8\xe2\xe5\xf2", false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileDrops, TheFirstLocalFileOfSeveralOpens) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("first.txt");
    write_bytes(first, "one");
    write_bytes(dir.filePath("second.txt"), "two");
    EditorFixture f;
    QMimeData data;
    // The web link stands first on purpose: the file to open is the first local one, not the first
    // in the list, and the link must not cause the whole drop to be refused.
    data.setUrls({QUrl("https://example.org/x.py"), QUrl::fromLocalFile(first),
                  QUrl::fromLocalFile(dir.filePath("second.txt"))});
    EXPECT_TRUE(drop_on(f.area().viewport(), &data));
    QTRY_COMPARE(f.window().windowTitle(), QString("Skerrin - first.txt"));
    EXPECT_EQ(f.area().text(), "one");
}

TEST(FileDrops, DroppedTextIsInsertedWhereItFalls) {
    EditorFixture f;
    f.type("ab");
    QMimeData data;
    data.setText(QStringLiteral("вставка"));
    // The drop point is the start of the only line, left of "ab".
    EXPECT_TRUE(drop_on(f.area().viewport(), &data, {2, 5}));
    f.settle();
    EXPECT_EQ(f.area().text(), "вставкаab");
    // The title still names no file, so the text went in as an edit and was not opened as a
    // document.
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    EXPECT_TRUE(f.prompts.errors.isEmpty());
}

TEST(FileDrops, ALinkToNoLocalFileIsRefused) {
    EditorFixture f;
    f.type("ab");
    QMimeData data;
    data.setUrls({QUrl("https://example.org/x.py")});
    EXPECT_FALSE(drop_on(f.area().viewport(), &data));
    // Lets any delayed opening run first; otherwise the checks below could pass merely because
    // nothing had happened yet.
    f.settle();
    EXPECT_EQ(f.area().text(), "ab");
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    EXPECT_TRUE(f.prompts.errors.isEmpty());
}

}  // namespace
