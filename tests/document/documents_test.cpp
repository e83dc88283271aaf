// New, open, save, save as, the title, the command line and the exit guard, with real files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "document/file_format.h"
#include "editor/scintilla.h"
#include "support/fixture.h"
#include "support/internals.h"

namespace {

std::string read_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

void write_bytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

// What the file holds after a save of `text` on this platform.
std::string on_disk(const std::string& text) {
    std::string out;
    file_format::append_with_separator(out, text, file_format::platform_line_separator());
    return out;
}

struct LoadCase {
    const char* name;
    std::string bytes;
    std::string text;  // the document after loading
    QString status;
};

class LoadTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadTable, LoadsAsTheDocumentText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("case.py");
    write_bytes(path, GetParam().bytes);
    EditorFixture f;
    f.app().open_file_by_path(path);
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(f.area().text(), GetParam().text);
    EXPECT_EQ(f.app().last_saved_content.toStdString(), GetParam().text);
    EXPECT_EQ(f.app().current_file, path);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - case.py");
    EXPECT_EQ(f.area().caret(), f.area().length());
    EXPECT_EQ(f.area().first_visible_line(), 0);
    EXPECT_EQ(f.status(), GetParam().status);
    // Saved again unchanged, the file is the document with the platform's line breaks.
    f.app().save_file();
    EXPECT_EQ(read_bytes(path), on_disk(GetParam().text));
    EXPECT_TRUE(f.prompts.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadTable,
    ::testing::Values(
        LoadCase{"empty", "", "", "Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0"},
        LoadCase{"two_lines", "a\nbc", "a\nbc", "Стр: 2 | Кол: 2 | Слов: 2 | Символов: 4"},
        LoadCase{"final_break", "a\nbc\n", "a\nbc\n", "Стр: 3 | Кол: 0 | Слов: 2 | Символов: 5"},
        LoadCase{"crlf", "a\r\nbc\r\n", "a\nbc\n", "Стр: 3 | Кол: 0 | Слов: 2 | Символов: 5"},
        LoadCase{"lone_cr", "a\rb\rc", "a\nb\nc", "Стр: 3 | Кол: 1 | Слов: 3 | Символов: 5"},
        LoadCase{"mixed", "a\r\nb\rc\nd", "a\nb\nc\nd", "Стр: 4 | Кол: 1 | Слов: 4 | Символов: 7"},
        LoadCase{"bom", "\xEF\xBB\xBFx", "\xEF\xBB\xBFx",
                 "Стр: 1 | Кол: 2 | Слов: 1 | Символов: 2"},
        LoadCase{"nul_bytes", std::string("a\0b\0", 4), std::string("a\0b\0", 4),
                 "Стр: 1 | Кол: 4 | Слов: 1 | Символов: 4"},
        LoadCase{"cyrillic", "привет\n", "привет\n", "Стр: 2 | Кол: 0 | Слов: 1 | Символов: 7"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadFileCase {
    const char* name;
    std::string bytes;
    const char* description_contains;
};

class BadFileTable : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileTable, FailsWholeAndLeavesTheDocument) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.txt");
    write_bytes(path, GetParam().bytes);
    EditorFixture f;
    f.type("keep me");
    f.app().open_file_by_path(path);
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_TRUE(f.prompts.errors[0].startsWith("Ошибка|Не удалось открыть файл:\n"));
    EXPECT_TRUE(f.prompts.errors[0].contains(GetParam().description_contains))
        << f.prompts.errors[0].toStdString();
    EXPECT_EQ(f.area().text(), "keep me");
    EXPECT_FALSE(f.app().current_file.has_value());
    EXPECT_TRUE(f.app().last_saved_content.isEmpty());
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, BadFileTable,
    ::testing::Values(BadFileCase{"cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "offset 0"},
                      BadFileCase{"stray_continuation", "ab\x80", "offset 2"},
                      BadFileCase{"truncated", "ab\xD0", "offset 2"},
                      BadFileCase{"overlong", "\xC0\xAF", "offset 0"},
                      BadFileCase{"surrogate", "x\xED\xA0\x80", "offset 1"},
                      BadFileCase{"above_max", "\xF4\x90\x80\x80", "offset 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Open, AFolderOrAMissingPathShowsTheLoadError) {
    QTemporaryDir dir;
    EditorFixture f;
    f.app().open_file_by_path(dir.path());
    f.app().open_file_by_path(dir.filePath("missing.py"));
    ASSERT_EQ(f.prompts.errors.size(), 2);
    for (const QString& e : f.prompts.errors) {
        EXPECT_TRUE(e.startsWith("Ошибка|Не удалось открыть файл:\n"));
        EXPECT_GT(e.size(), QString("Ошибка|Не удалось открыть файл:\n").size());
    }
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
}

TEST(Open, AFileBeyondWhatTheEditorCanHoldIsRefusedBeforeReading) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.txt");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(qint64(TextArea::max_length) + 1));  // sparse: takes no disk space
    huge.close();
    EditorFixture f;
    f.type("keep");
    f.app().open_file_by_path(path);
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_TRUE(f.prompts.errors[0].contains("too large"));
    EXPECT_EQ(f.area().text(), "keep");
}

TEST(Open, UndoBringsBackTheEarlierTextAndOpenAsksNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "loaded");
    EditorFixture f;
    f.type("typed");
    f.prompts.open_paths = {path};
    f.app().open_file();
    EXPECT_EQ(f.prompts.open_dialogs, 1);
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_EQ(f.area().text(), "loaded");
    while (f.area().text() != "typed" && f.area().can_undo()) f.area().undo();
    EXPECT_EQ(f.area().text(), "typed");
    EXPECT_EQ(f.app().current_file, path);
    // Cancelled, the open dialog changes nothing.
    f.app().open_file();
    EXPECT_EQ(f.area().text(), "typed");
}

TEST(Open, LoadingTheOpenFileAgainRereadsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "one");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.type(" edited");
    write_bytes(path, "two");
    f.app().open_file_by_path(path);
    EXPECT_EQ(f.area().text(), "two");
    EXPECT_TRUE(f.prompts.questions.isEmpty());
}

TEST(New, EmptiesWithoutAskingAndUndoRestores) {
    EditorFixture f;
    f.type("ab cd");
    f.app().new_file();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_EQ(f.area().length(), 0);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - Новый файл");
    EXPECT_EQ(f.app().status_label->text(), "Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0");
    f.area().undo();
    EXPECT_EQ(f.area().text(), "ab cd");
    f.app().confirm_exit();
    EXPECT_EQ(f.prompts.questions.size(), 1);
    EXPECT_TRUE(f.window().isVisible());
}

TEST(Save, WritesToTheCurrentFileKeepingItsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "x");
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0640), 0);
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.type("\ny");
    f.app().save_file();
    EXPECT_EQ(read_bytes(path), on_disk("x\ny"));
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - a.py");
    EXPECT_EQ(f.prompts.save_dialogs, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    f.app().confirm_exit();  // saved: closes without a question
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_FALSE(f.window().isVisible());
}

TEST(Save, WithoutAPathAsksAndACancelChangesNothing) {
    EditorFixture f;
    f.type("text");
    f.app().save_file();
    EXPECT_EQ(f.prompts.save_dialogs, 1);
    EXPECT_FALSE(f.app().current_file.has_value());
    EXPECT_TRUE(f.app().last_saved_content.isEmpty());
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
}

TEST(SaveAs, SetsThePathAndTheTitle) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new name.txt");
    EditorFixture f;
    f.type("hello\n");
    f.prompts.save_paths = {path};
    f.app().save_file_as();
    EXPECT_EQ(read_bytes(path), on_disk("hello\n"));
    EXPECT_EQ(f.app().current_file, path);
    EXPECT_EQ(f.app().last_saved_content, QByteArray("hello\n"));
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - new name.txt");
}

enum class Failure { missing_folder, folder_as_target, write_fails };

class SaveFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(SaveFailure, ShowsTheErrorAndKeepsTheOldFileAndTheState) {
    QTemporaryDir dir;
    const QString original = dir.filePath("orig.py");
    write_bytes(original, "old content\n");
    bool fail_writes = false;
    EditorFixture f;
    SkerrinInternals::write_bytes(f.app()) = [&](QIODevice& device, const char* data, qint64 size) {
        return !fail_writes && device.write(data, size) == size;
    };
    f.app().open_file_by_path(original);
    f.type("new");
    QString target = original;
    switch (GetParam()) {
        case Failure::missing_folder:
            target = dir.filePath("no/such/folder/x.py");
            break;
        case Failure::folder_as_target:
            target = dir.filePath("folder");
            ASSERT_TRUE(QDir().mkdir(target));
            break;
        case Failure::write_fails:
            fail_writes = true;  // as on a full disk
            break;
    }
    if (target == original) {
        f.app().save_file();
    } else {
        f.prompts.save_paths = {target};
        f.app().save_file_as();
    }
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_TRUE(f.prompts.errors[0].startsWith("Ошибка|Не удалось сохранить файл:\n"));
    EXPECT_EQ(read_bytes(original), "old content\n");
    EXPECT_EQ(f.app().current_file, original);
    EXPECT_EQ(f.app().last_saved_content, QByteArray("old content\n"));
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - orig.py");
    EXPECT_EQ(f.area().text(), "old content\nnew");
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    if (GetParam() == Failure::write_fails) {
        // The exit guard's save fails too: the window stays open with the text.
        f.prompts.answers = {Prompts::Answer::yes};
        f.app().confirm_exit();
        EXPECT_TRUE(f.window().isVisible());
        EXPECT_EQ(f.prompts.errors.size(), 2);
        EXPECT_EQ(read_bytes(original), "old content\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveFailure,
                         ::testing::Values(Failure::missing_folder, Failure::folder_as_target,
                                           Failure::write_fails));

TEST(ExitGuard, AsksOnlyWhenTheTextDiffersFromTheSavedText) {
    EditorFixture f;
    f.type("a");
    f.key(Qt::Key_Backspace);
    f.app().confirm_exit();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_FALSE(f.window().isVisible());
}

TEST(ExitGuard, UndoneChangesAskNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "abc");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.key(Qt::Key_Backspace);
    f.type("c");
    f.app().confirm_exit();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_FALSE(f.window().isVisible());
}

struct AnswerCase {
    const char* name;
    Prompts::Answer answer;
    QString save_path;  // for the untitled document's save dialog; empty: cancelled
    bool closes;
    bool written;
};

class ExitAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ExitAnswers, ActOnTheAnswer) {
    QTemporaryDir dir;
    EditorFixture f;
    f.type("unsaved");
    f.prompts.answers = {GetParam().answer};
    const QString target =
        GetParam().save_path.isEmpty() ? QString() : dir.filePath(GetParam().save_path);
    f.prompts.save_paths = {target};
    f.window().close();  // the title bar's button goes through the exit guard too
    f.settle();
    ASSERT_EQ(f.prompts.questions.size(), 1);
    EXPECT_EQ(f.prompts.questions[0], "Выход из Skerrin|Вы хотите сохранить изменения в файле?");
    EXPECT_EQ(f.window().isVisible(), !GetParam().closes);
    EXPECT_EQ(!target.isEmpty() && QFile::exists(target), GetParam().written);
    if (GetParam().written) {
        EXPECT_EQ(read_bytes(target), "unsaved");
    }
    EXPECT_EQ(f.area().text(), "unsaved");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ExitAnswers,
    ::testing::Values(AnswerCase{"yes_saved", Prompts::Answer::yes, "out.py", true, true},
                      AnswerCase{"yes_dialog_cancelled", Prompts::Answer::yes, "", false, false},
                      AnswerCase{"no", Prompts::Answer::no, "out.py", true, false},
                      AnswerCase{"cancel", Prompts::Answer::cancel, "out.py", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExitGuard, ClosingTheWindowClosesOtherWindowsToo) {
    EditorFixture f;
    auto* other = new QDialog(&f.window());
    other->show();
    f.app().confirm_exit();
    EXPECT_FALSE(other->isVisible());
    EXPECT_FALSE(f.window().isVisible());
}

TEST(CommandLine, TheFirstArgumentOpensAndTheRestAreIgnored) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.py");
    const QString second = dir.filePath("second.py");
    write_bytes(first, "one");
    write_bytes(second, "two");
    EditorFixture f({first, second});
    EXPECT_EQ(f.area().text(), "one");
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - first.py");
}

TEST(CommandLine, AMissingPathIsIgnoredAndAFolderShowsTheError) {
    QTemporaryDir dir;
    {
        EditorFixture f({dir.filePath("missing.py")});
        EXPECT_TRUE(f.prompts.errors.isEmpty());
        EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    }
    EditorFixture f({dir.path()});
    EXPECT_EQ(f.prompts.errors.size(), 1);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    EXPECT_TRUE(f.window().isVisible());
}

TEST(CommandLine, ABackslashPathShowsOnlyTheLastComponent) {
    QTemporaryDir dir;
    // On this platform a backslash is an ordinary file name character; the title still takes
    // only what follows the last one.
    const QString path = dir.filePath("sub\\name.py");
    write_bytes(path, "x");
    EditorFixture f({path});
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - name.py");
}

TEST(SaveDialog, AddsPyToANameWithoutExtension) {
    QTemporaryDir dir;
    QWidget parent;
    Prompts prompts;
    fill_with_qt_dialogs(prompts, &parent);
    QString seen_filters;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen_filters = dialog->nameFilters().join(";;") + "|" + dialog->selectedNameFilter();
        dialog->setDirectory(dir.path());
        dialog->selectFile("noext");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto path = prompts.save_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.filePath("noext.py"));
    EXPECT_EQ(seen_filters,
              "Python Files (*.py);;Text Files (*.txt);;All Files (*.*)|Python Files (*.py)");
}

}  // namespace
