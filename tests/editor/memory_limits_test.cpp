// The clipboard held as one UTF-8 copy, commands that find no memory, and lines too long for the
// component to lay out, on a real window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "core/editor/longest_line.h"
#include "editor/clipboard_text.h"
#include "editor/line_layout.h"
#include "editor/memory_probe.h"
#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"

namespace {

// Every allocation asked for through the probe fails while one lives.
struct NoMemory {
    NoMemory() {
        memory_probe::set_decider([](std::size_t) { return false; });
    }
    ~NoMemory() { memory_probe::set_decider({}); }
};

struct LineLimit {
    explicit LineLimit(std::int64_t bytes) { line_layout::set_limit(bytes); }
    ~LineLimit() { line_layout::set_limit(0); }
};

}  // namespace

TEST(Clipboard, ACopyIsServedFromOneUtf8CopyInTheFormsAskedFor) {
    EditorFixture f;
    f.area().add_text("один\nдва три");
    f.area().select_keeping_view(6, 13);
    const std::string selected = f.area().text().substr(6, 7);
    f.app().copy_text();
    const auto* data = dynamic_cast<const ClipboardText*>(QGuiApplication::clipboard()->mimeData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->utf8().toStdString(), selected);
    // What Qt's xcb clipboard asks for when another program pastes, by either of its names.
    EXPECT_EQ(data->data("text/plain").toStdString(), selected);
    EXPECT_EQ(data->data("text/plain;charset=utf-8").toStdString(), selected);
    EXPECT_EQ(data->text().toStdString(), selected);
    EXPECT_TRUE(data->data("text/html").isEmpty());
    // Changing the document afterwards leaves the copy alone; pasting it puts back the bytes.
    f.area().move_caret_and_show(0);
    f.app().paste_text();
    EXPECT_EQ(f.area().text(), selected + "один\nдва три");
}

// A command that finds no memory says so and changes nothing: the document, the clipboard and
// the undo history are as they were.
struct MemoryCase {
    const char* name;
    std::function<bool(Skerrin&)> command;
    QString box;
};
void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.name;
}

class NoMemoryTable : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(NoMemoryTable, ShowsTheBoxAndKeepsDocumentClipboardAndHistory) {
    EditorFixture f;
    // Two steps of the history.
    for (const char* step : {"first", " second"}) {
        f.area().begin_undo_group();
        f.area().add_text(step);
        f.area().end_undo_group();
    }
    f.area().select_keeping_view(2, 9);
    QGuiApplication::clipboard()->setText("kept");
    const std::string before = f.area().text();
    {
        const NoMemory no_memory;
        GetParam().command(f.app());
    }
    EXPECT_EQ(f.prompts.informations, QStringList(GetParam().box));
    EXPECT_EQ(f.area().text(), before);
    EXPECT_EQ(f.area().selection_start(), 2);
    EXPECT_EQ(f.area().selection_end(), 9);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    // The history is whole: undo takes back the typing, then the first text, and redo brings
    // both again.
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "first");
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "");
    f.app().redo_action();
    f.app().redo_action();
    EXPECT_EQ(f.area().text(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NoMemoryTable,
    ::testing::Values(
        MemoryCase{"Copy", [](Skerrin& s) { return s.copy_text(); },
                   "Копирование|Не хватает памяти, чтобы скопировать выделенный текст (1 МБ): "
                   "буфер обмена не изменился."},
        MemoryCase{"Cut", [](Skerrin& s) { return s.cut_text(); },
                   "Вырезание|Не хватает памяти, чтобы вырезать выделенный текст (1 МБ): "
                   "документ и буфер обмена не изменились."},
        MemoryCase{"Paste", [](Skerrin& s) { return s.paste_text(); },
                   "Вставка|Не хватает памяти, чтобы вставить текст из буфера обмена (1 МБ): "
                   "документ не изменился."},
        MemoryCase{"Undo", [](Skerrin& s) { return s.undo_action(); },
                   "Ошибка|Не хватает памяти, чтобы отменить последнее действие (1 МБ): "
                   "документ не изменился."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Clipboard, ACutWhoseDeletionFindsNoMemoryKeepsTheTextAndTheClipboard) {
    EditorFixture f;
    f.area().add_text("abcdef");
    f.area().select_keeping_view(1, 4);
    QGuiApplication::clipboard()->setText("kept");
    // The copy is had; the room for the deletion's undo record is not.
    memory_probe::set_decider([calls = 0](std::size_t) mutable { return ++calls == 1; });
    f.app().cut_text();
    memory_probe::set_decider({});
    EXPECT_EQ(f.area().text(), "abcdef");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_EQ(f.prompts.informations.size(), 1);
}

TEST(LongestLine, CountsLinesAcrossPieces) {
    text_stats::LongestLine l;
    for (const char* piece : {"ab", "c\nde", "", "\n\nfghij", "k"}) l.add(piece);
    EXPECT_EQ(l.longest(), 6);  // "fghijk", still open at the end
    EXPECT_EQ(l.breaks(), 3);
    text_stats::LongestLine m;
    m.add("abcd\n");
    EXPECT_EQ(m.longest(), 4);
}

// Lines around the longest the component may lay out (made small here), each made by a load, a
// paste that joins lines or a cut that joins them.
struct LineCase {
    const char* name;
    std::int64_t line;  // the longest line the command would make
    bool taken;
};
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineLimitTable : public ::testing::TestWithParam<LineCase> {};

constexpr std::int64_t small_limit = 40;

TEST_P(LineLimitTable, ALoadOfTheLineIsRefusedPastTheLimitWithTheOldDocumentKept) {
    const LineLimit limit(small_limit);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    // The longest line in the middle, with CR LF breaks, which count for nothing.
    const std::string line(std::size_t(GetParam().line), 'x');
    write_bytes(path, "short\r\n" + line + "\r\nend");
    EditorFixture f;
    f.area().add_text("old");
    f.app().open_file_by_path(path);
    f.finish_work();
    if (GetParam().taken) {
        EXPECT_TRUE(f.prompts.errors.isEmpty());
        EXPECT_EQ(f.area().text(), "short\n" + line + "\nend");
    } else {
        EXPECT_EQ(f.prompts.errors,
                  QStringList(QStringLiteral(
                                  "Ошибка|Не удалось открыть файл:\nв файле есть строка, которую "
                                  "нельзя показать: строка длиной %1 байт длиннее самой длинной, "
                                  "какую редактор может показать (40 байт)")
                                  .arg(GetParam().line)));
        EXPECT_EQ(f.area().text(), "old");
        EXPECT_FALSE(f.app().current_file.has_value());
    }
}

TEST_P(LineLimitTable, APasteThatJoinsLinesPastTheLimitIsRefused) {
    const LineLimit limit(small_limit);
    EditorFixture f;
    // 10 bytes before the caret's line break and 10 after it; the paste replaces the break with
    // a line of its own bytes between them.
    const std::int64_t middle = GetParam().line - 20;
    f.area().add_text("0123456789\nabcdefghij");
    f.area().select_keeping_view(10, 11);
    QGuiApplication::clipboard()->setText(QString(qsizetype(middle), 'y'));
    f.app().paste_text();
    const std::string joined = "0123456789" + std::string(std::size_t(middle), 'y') + "abcdefghij";
    if (GetParam().taken) {
        EXPECT_TRUE(f.prompts.informations.isEmpty());
        EXPECT_EQ(f.area().text(), joined);
    } else {
        EXPECT_EQ(f.prompts.informations,
                  QStringList(QStringLiteral("Вставка|Текст не вставлен: строка длиной %1 байт "
                                             "длиннее самой длинной, какую редактор может "
                                             "показать (40 байт).")
                                  .arg(GetParam().line)));
        EXPECT_EQ(f.area().text(), "0123456789\nabcdefghij");
    }
}

TEST_P(LineLimitTable, ACutThatJoinsLinesPastTheLimitIsRefused) {
    const LineLimit limit(small_limit);
    EditorFixture f;
    const std::string first(std::size_t(GetParam().line / 2), 'a');
    const std::string last(std::size_t(GetParam().line - GetParam().line / 2), 'b');
    f.area().add_text(first + "\ncut\n" + last);
    f.area().select_keeping_view(Pos(first.size()), Pos(first.size() + 5));
    QGuiApplication::clipboard()->setText("kept");
    f.app().cut_text();
    if (GetParam().taken) {
        EXPECT_EQ(f.area().text(), first + last);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "\ncut\n");
    } else {
        EXPECT_EQ(f.prompts.informations.size(), 1);
        EXPECT_EQ(f.area().text(), first + "\ncut\n" + last);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    }
}

// Delete at the end of the first line, Backspace at the start of the second, and a letter typed
// over a selection that spans the break.
TEST_P(LineLimitTable, AKeyThatJoinsLinesPastTheLimitIsRefused) {
    const LineLimit limit(small_limit);
    const std::string first(std::size_t(GetParam().line / 2), 'a');
    const std::string last(std::size_t(GetParam().line - GetParam().line / 2), 'b');
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_X}) {
        EditorFixture f;
        const std::string text = first + "\n" + last;
        f.area().add_text(text);
        const Pos lf = Pos(first.size());
        if (key == Qt::Key_Delete)
            f.area().move_caret_and_show(lf);
        else if (key == Qt::Key_Backspace)
            f.area().move_caret_and_show(lf + 1);
        else
            f.area().select_and_show(lf - 1, lf + 1);  // "a\n" becomes "x": as long as before
        f.key(key);
        const std::string joined =
            key == Qt::Key_X ? first.substr(0, first.size() - 1) + "x" + last : first + last;
        if (GetParam().taken) {
            EXPECT_TRUE(f.prompts.informations.isEmpty()) << key;
            EXPECT_EQ(f.area().text(), joined) << key;
        } else {
            EXPECT_EQ(f.prompts.informations,
                      QStringList(QStringLiteral("Правка|Строки не соединены: строка длиной %1 "
                                                 "байт длиннее самой длинной, какую редактор "
                                                 "может показать (40 байт).")
                                      .arg(GetParam().line)))
                << key;
            EXPECT_EQ(f.area().text(), text) << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, LineLimitTable,
                         ::testing::Values(LineCase{"BelowTheLimit", small_limit - 1, true},
                                           LineCase{"AtTheLimit", small_limit, true},
                                           LineCase{"PastTheLimit", small_limit + 1, false},
                                           LineCase{"FarPastTheLimit", 4 * small_limit, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line within the index but not within the memory there is: the probe asks for about 12 bytes
// a byte of the line.
TEST(LineLimit, ALineThatFindsNoMemoryForItsLayoutIsRefusedAndSaysWhy) {
    const std::int64_t line = std::int64_t(3) << 20;
    memory_probe::set_decider([line](std::size_t total) {
        return total < std::size_t(line * line_layout::bytes_per_line_byte);
    });
    EXPECT_EQ(line_layout::fits(line - 1), line_layout::Fit::fits);
    EXPECT_EQ(line_layout::fits(line), line_layout::Fit::no_memory);
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    write_bytes(path, std::string(std::size_t(line), 'z'));
    EditorFixture f;
    f.area().add_text("old");
    f.app().open_file_by_path(path);
    f.finish_work();
    memory_probe::set_decider({});
    EXPECT_EQ(f.prompts.errors,
              QStringList("Ошибка|Не удалось открыть файл:\nв файле есть строка, которую нельзя "
                          "показать: на показ строки длиной 3\u00a0145\u00a0728 байт не хватает "
                          "памяти (нужно около 36 МБ)"));
    EXPECT_EQ(f.area().text(), "old");
}
