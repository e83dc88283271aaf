// New, open, save, save as, the title, the command line and the exit guard, with real files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "core/document/file_format.h"
#include "core/document/load_stream.h"
#include "core/document/save_stream.h"
#include "core/document/text_digest.h"
#include "core/editor/text_stats.h"
#include "editor/change_tracker.h"
#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/random_text.h"

namespace {

// What the file holds after a save of `text` on this platform.
std::string on_disk(const std::string& text) {
    // Goes through file_format's own conversion instead of a fixed "\n", so the expected bytes
    // hold the line breaks of whichever platform runs the test. The call appends, hence the empty
    // start.
    std::string out;
    file_format::append_with_separator(out, text, file_format::platform_line_separator());
    return out;
}

// One row of the table: `bytes` goes to disk as it stands, `text` is what the editor must then
// hold, and `status` is the status line with the caret at the end of that text.
struct LoadCase {
    const char* name;
    std::string bytes;
    std::string text;  // the document after loading
    QString status;
};

class LoadTable : public ::testing::TestWithParam<LoadCase> {};

// Each row makes a round trip: the raw bytes are loaded, every visible and stored result of the
// load is checked, then the document is saved unedited and the file read back. The second half
// shows that the save starts from the converted text, so a file with mixed breaks comes back with
// uniform ones.
TEST_P(LoadTable, LoadsAsTheDocumentText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("case.py");
    write_bytes(path, GetParam().bytes);
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(f.area().text(), GetParam().text);
    // The digest is of the converted text, not of the bytes on disk. For "a\r\nbc\r\n" it covers
    // "a\nbc\n"; were it taken from the file's bytes, an untouched CR LF file would count as
    // changed.
    EXPECT_EQ(f.app().last_saved_content, text_digest::of(GetParam().text));
    EXPECT_EQ(f.app().current_file, path);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - case.py");
    EXPECT_EQ(f.area().caret(), f.area().length());
    EXPECT_EQ(f.area().first_visible_line(), 0);
    EXPECT_EQ(f.status(), GetParam().status);
    // Saved again unchanged, the file is the document with the platform's line breaks.
    f.app().save_file();
    // The save may still be under way when save_file returns, so the file is read back only after
    // the work has been waited for.
    f.finish_work();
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
    // Compared as a substring, so a row may give just the position and leave the rest of the
    // wording free.
    const char* description_contains;
};

class BadFileTable : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileTable, FailsWholeAndLeavesTheDocument) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.txt");
    write_bytes(path, GetParam().bytes);
    EditorFixture f;
    // Text typed beforehand makes a partial load visible: with an empty document, a load that
    // cleared it and then failed would look the same as one that changed nothing.
    f.type("keep me");
    f.app().open_file_by_path(path);
    f.finish_work();
    // An ASSERT, because the lines below index errors[0], which must exist. The recorded entry
    // holds the dialog's title and its text, joined by a bar.
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_TRUE(f.prompts.errors[0].startsWith("Ошибка|Не удалось открыть файл:\n"));
    EXPECT_TRUE(f.prompts.errors[0].contains(GetParam().description_contains))
        << f.prompts.errors[0].toStdString();
    EXPECT_EQ(f.area().text(), "keep me");
    EXPECT_FALSE(f.app().current_file.has_value());
    // Nothing has been saved or loaded, so the saved text is still the empty one and "keep me"
    // goes on counting as unsaved.
    EXPECT_TRUE(f.app().last_saved_content.empty_text());
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
}

// Positions count bytes from 0 and point at the first byte of the faulty sequence, not at the byte
// that exposed it: in "ab\xD0" the lead byte at 2 is named although the fault is the missing byte
// at 3. The last three rows are well formed bit patterns that UTF-8 forbids: "/" spelt in two
// bytes, the surrogate U+D800, and U+110000, one past the highest code point.
INSTANTIATE_TEST_SUITE_P(
    Utf8, BadFileTable,
    ::testing::Values(BadFileCase{"cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2",
                                  "неполная последовательность UTF-8 в позиции 0: за ведущим "
                                  "байтом 0xCF следует 0xF0"},
                      BadFileCase{"stray_continuation", "ab\x80", "в позиции 2"},
                      BadFileCase{"truncated", "ab\xD0", "в позиции 2 обрывается в конце файла"},
                      BadFileCase{"overlong", "\xC0\xAF", "в позиции 0"},
                      BadFileCase{"surrogate", "x\xED\xA0\x80", "в позиции 1"},
                      BadFileCase{"above_max", "\xF4\x90\x80\x80", "в позиции 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Open, AFolderAndAMissingPathHaveTheProgramsDescriptions) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.py");
    QFile probe(missing);
    // Checks the premise that the path does not exist; otherwise the second half of the test would
    // load a file instead of failing.
    ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
    EditorFixture f;
    f.app().open_file_by_path(dir.path());
    f.finish_work();
    f.app().open_file_by_path(missing);
    f.finish_work();
    ASSERT_EQ(f.prompts.errors.size(), 2);
    EXPECT_EQ(f.prompts.errors[0], "Ошибка|Не удалось открыть файл:\nэто папка, а не файл");
    EXPECT_EQ(f.prompts.errors[1], "Ошибка|Не удалось открыть файл:\nнет такого файла или папки");
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
}

TEST(Open, AFileBeyondWhatTheEditorCanHoldIsRefusedBeforeReading) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.txt");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that has to be refused. The cast comes before
    // the addition, so the sum is formed in 64 bits.
    ASSERT_TRUE(huge.resize(qint64(TextArea::max_length) + 1));  // sparse: takes no disk space
    huge.close();
    EditorFixture f;
    f.type("keep");
    f.app().open_file_by_path(path);
    f.finish_work();
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_EQ(f.prompts.errors[0],
              "Ошибка|Не удалось открыть файл:\nфайл слишком велик: редактировать можно только "
              "файлы меньше 2 ГБ");
    EXPECT_EQ(f.area().text(), "keep");
}

// Releases a reader blocked on opening the named pipe at `path`, every second until the test is
// over, so that a load that waits on the pipe fails the test instead of hanging it.
class PipeReleaser {
  public:
    // The thread starts in the initializer and captures `this` to watch the flag, so the object
    // must stay where it was built until the destructor has joined the thread. The path is moved
    // into the lambda, which leaves the thread with its own copy.
    explicit PipeReleaser(std::string path)
        : worker([this, path = std::move(path)] {
              while (!done) {
                  // A second between attempts is slept in a hundred slices of 10 ms, with the flag
                  // checked before each, so the destructor waits for about one slice and not for a
                  // whole second.
                  for (int i = 0; i < 100 && !done; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  if (done) break;
                  // Succeeds only while a reader waits on the other end.
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  // Without a reader, a non-blocking open of a pipe for writing fails at once
                  // instead of waiting, and so does opening a socket file; the loop simply tries
                  // again. On the device the open succeeds and the byte is discarded.
                  if (fd < 0) continue;
                  // One byte and then the close give a blocked reader some data followed by the
                  // end of the file, so both its open and its reads can finish. Whether the byte
                  // was taken makes no difference here.
                  [[maybe_unused]] const auto n = ::write(fd, "x", 1);
                  ::close(fd);
              }
          }) {}
    // The flag has to be set before the join: the thread's loop ends on nothing else, and the join
    // would wait for ever.
    ~PipeReleaser() {
        done = true;
        worker.join();
    }

  private:
    // Declared before the thread because members are initialized in order of declaration: the flag
    // must hold false before the new thread first reads it. It is atomic since two threads share
    // it.
    std::atomic<bool> done{false};
    std::thread worker;
};

enum class NonFile { named_pipe, device, socket };

class NotARegularFile : public ::testing::TestWithParam<NonFile> {};

TEST_P(NotARegularFile, IsRefusedAtOnceAtStartUpAndOnOpen) {
    QTemporaryDir dir;
    QString path;
    // -1 means that no socket was made, so the close at the end is skipped for the other two
    // kinds.
    int socket_fd = -1;
    switch (GetParam()) {
        case NonFile::named_pipe:
            path = dir.filePath("pipe");
            ASSERT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0600), 0);
            break;
        case NonFile::device:
            path = "/dev/null";  // before the fix it loaded as an empty document
            break;
        case NonFile::socket: {
            path = dir.filePath("socket");
            socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(socket_fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray native = path.toLocal8Bit();
            // Strictly less: at least one byte of the zeroed sun_path stays behind the copied name
            // as its terminator. A temporary folder with a very long path fails here instead of
            // overrunning the array.
            ASSERT_LT(std::size_t(native.size()), sizeof address.sun_path);
            std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
            // bind is what creates the socket's entry in the folder. Nobody connects to it, so it
            // needs no listen.
            ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            break;
        }
    }
    // Started before the first open and alive until the test returns, it covers both ways in: the
    // path given at start-up and the one opened later.
    const PipeReleaser releaser(path.toStdString());
    const QString expected =
        "Ошибка|Не удалось открыть файл:\nэто не обычный файл, а устройство, канал или сокет";
    {
        // The first way in: the path is a command-line argument and the load takes place while the
        // fixture is built, so its outcome can be checked directly. The inner scope ends this
        // editor before the second one is made.
        EditorFixture f({path});
        ASSERT_EQ(f.prompts.errors.size(), 1);
        EXPECT_EQ(f.prompts.errors[0], expected);
        EXPECT_EQ(f.window().windowTitle(), "Skerrin");
        EXPECT_TRUE(f.window().isVisible());
    }
    EditorFixture f;
    f.type("keep me");
    f.app().open_file_by_path(path);
    f.finish_work();
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_EQ(f.prompts.errors[0], expected);
    EXPECT_EQ(f.area().text(), "keep me");
    EXPECT_FALSE(f.app().current_file.has_value());
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    if (socket_fd >= 0) ::close(socket_fd);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile,
                         ::testing::Values(NonFile::named_pipe, NonFile::device, NonFile::socket),
                         [](const auto& info) {
                             // The kinds are listed without a default, so a compiler can warn when
                             // a new one lacks a name. The empty string after the switch merely
                             // gives the lambda a value on each path.
                             switch (info.param) {
                                 case NonFile::named_pipe:
                                     return std::string("named_pipe");
                                 case NonFile::device:
                                     return std::string("device");
                                 case NonFile::socket:
                                     return std::string("socket");
                             }
                             return std::string();
                         });

// Files are read in blocks and the totals counted block by block as they go in: after the load
// they must equal a count of the whole document, whatever falls on a block's edge.
TEST(Open, TotalsAfterALoadEqualACountOfTheWholeDocument) {
    constexpr std::size_t block = load_stream::block_bytes;
    // `text` up to `at`, then `edge`, then more of `text`: the edge lands on the block boundary.
    const auto across_edge = [&](const std::string& text, std::size_t at, const std::string& edge) {
        // Overfills and then cuts to exactly `at` bytes, so the edge text begins at offset `at`
        // whatever the length of the repeated text. With `at` = block - 1 the two-byte "ж" has its
        // first byte at the end of the first block and its second at the start of the next.
        // Filling up to one and a half blocks makes sure that the second block holds more than the
        // edge.
        std::string out;
        while (out.size() < at) out += text;
        out.resize(at);
        out += edge;
        while (out.size() < block + block / 2) out += text;
        return out;
    };
    const std::string russian = "    print('строка', value)  # вывод   \n";
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 rng(11);
    const std::vector<std::string> pieces = {"слово", " ",  "ж", "a",  "\n",       "\r\n",
                                             "\r",    "\t", "x", "Ёё", "\xC2\xA0", "\xE3\x80\x80",
                                             "😀"};
    std::string random;
    while (random.size() < 2 * block + 77) random += random_text(rng, pieces, 64);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a Cyrillic letter cut by the edge", across_edge(russian, block - 1, "ж")},
        {"a word ending at the edge", across_edge(russian, block - 5, "слово ")},
        {"a space of three bytes cut by the edge", across_edge("ab ", block - 2,
                                                               "\xE3\x80\x80"
                                                               "c")},
        {"CR LF cut by the edge", across_edge("ab cd\r\n", block - 1, "\r\nслово")},
        {"a lone CR at the edge", across_edge("ab cd\r", block - 1, "\rx")},
        {"random Russian text over three blocks", random},
    };
    for (const auto& c : cases) {
        // The cases share the same assertions; the trace tells which one failed.
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        write_bytes(path, c.text);
        EditorFixture f;
        // Twelve characters and two words, the totals that must be back once the load is undone.
        // They also show that a load replaces the earlier counts and does not add to them.
        f.type("typed first ");
        f.app().open_file_by_path(path);
        f.finish_work();
        ChangeTracker& tracker = SkerrinInternals::change_tracker(f.app());
        // Counted afresh from the whole text, independently of the running totals that the tracker
        // built up during the load.
        const auto expected = text_stats::count_document(f.area().text());
        EXPECT_EQ(tracker.characters(), expected.characters);
        EXPECT_EQ(tracker.words(), expected.words);
        EXPECT_EQ(f.area().line_count(), expected.lines);
        // Taken back, the load leaves the totals of the text before it.
        f.app().undo_action();
        EXPECT_EQ(f.area().text(), "typed first ");
        EXPECT_EQ(tracker.characters(), 12);
        EXPECT_EQ(tracker.words(), 2);
    }
}

TEST(Open, TypingAfterALoadCopiesNoText) {
    // The component moves its text to fresh memory when its buffer has no room left: after a
    // load there must be room for typing.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    std::string text;
    while (text.size() < (1 << 20)) text += "short lines, as a long one is slow to lay out\n";
    write_bytes(path, text);
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    // The address of the document's first byte. The typing below goes in at the end, where the
    // load left the caret, so this byte moves only if the whole text is copied to another buffer.
    const char* buffer = f.area().view(0, 1).data();
    // 36 letters and digits, twice: 72 characters typed one after another.
    f.type("0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(f.area().length(), Pos(text.size()) + 72);
    EXPECT_EQ(f.area().view(0, 1).data(), buffer);
}

TEST(Open, UndoBringsBackTheEarlierTextAndOpenAsksNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "loaded");
    EditorFixture f;
    f.type("typed");
    // A single answer for the open dialog. The second open_file below finds none left, which
    // stands for pressing Cancel.
    f.prompts.open_paths = {path};
    f.app().open_file();
    f.finish_work();
    EXPECT_EQ(f.prompts.open_dialogs, 1);
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_EQ(f.area().text(), "loaded");
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "typed");
    // Undo takes back the text but not the path: after it the document is still tied to the file
    // that was loaded, and a save would go there.
    EXPECT_EQ(f.app().current_file, path);
    // Cancelled, the open dialog changes nothing.
    f.app().open_file();
    f.finish_work();
    EXPECT_EQ(f.area().text(), "typed");
}

TEST(Open, LoadingTheOpenFileAgainRereadsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "one");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.type(" edited");
    // Changes the file behind the editor's back. Getting "two" afterwards shows that the same path
    // is read again and not taken as already open; the edit is replaced without a question.
    write_bytes(path, "two");
    f.app().open_file_by_path(path);
    f.finish_work();
    EXPECT_EQ(f.area().text(), "two");
    EXPECT_TRUE(f.prompts.questions.isEmpty());
}

TEST(New, EmptiesWithoutAskingAndUndoRestores) {
    EditorFixture f;
    f.type("ab cd");
    f.app().new_file();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_EQ(f.area().length(), 0);
    // A document made by New has its own title suffix, whereas an editor that has just started
    // shows the bare program name.
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - Новый файл");
    EXPECT_EQ(f.app().status_label->text(), "Стр: 1 | Кол: 0 | Слов: 0 | Символов: 0");
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "ab cd");
    f.app().confirm_exit();
    f.finish_work();
    // New makes the empty text the saved one, so "ab cd" brought back by undo differs from it and
    // has to be asked about. No answer was prepared, and the window staying open shows that this
    // counts as Cancel.
    EXPECT_EQ(f.prompts.questions.size(), 1);
    EXPECT_TRUE(f.window().isVisible());
}

TEST(Save, WritesToTheCurrentFileKeepingItsPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "x");
    // 0640 differs from the 0644 that a new file gets under the usual umask of 022, so a save that
    // put a fresh file in place without carrying the mode over would be noticed.
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0640), 0);
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.type("\ny");
    f.app().save_file();
    f.finish_work();
    EXPECT_EQ(read_bytes(path), on_disk("x\ny"));
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - a.py");
    EXPECT_EQ(f.prompts.save_dialogs, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    f.app().confirm_exit();  // saved: closes without a question
    f.finish_work();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_FALSE(f.window().isVisible());
}

TEST(Save, WritesFromTheEditorsBufferInBoundedBlocks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.py");
    std::string text;
    while (text.size() < 3 * save_stream::block_bytes) text += "print('строка')\n";
    EditorFixture f;
    f.area().add_text(text);
    // Typed in the middle, the text stands on both sides of the component's gap.
    f.area().move_caret_and_show(f.area().line_start(f.area().line_count() / 2));
    // Typing is what moves the gap to the caret. With the text split around it, a writer that took
    // the buffer for one contiguous run would put wrong bytes in the file, which the comparison
    // below would show.
    f.type("mid\n");
    const std::string expected = f.area().text();
    std::vector<qint64> blocks;
    // Takes the place of the step that writes to the device: it notes each size and still does the
    // write. True means that the whole block was taken; a short write counts as a failure.
    SkerrinInternals::write_bytes(f.app()) = [&](QIODevice& device, const char* data, qint64 size) {
        blocks.push_back(size);
        return device.write(data, size) == size;
    };
    f.prompts.save_paths = {path};
    f.app().save_file_as();
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(read_bytes(path), on_disk(expected));
    EXPECT_EQ(f.app().last_saved_content, text_digest::of(expected));
    // The text is longer than three blocks, so at most block_bytes of it per write need four
    // writes or more. One single large write would fail here.
    ASSERT_GE(blocks.size(), 4u);
    // The worst case is a block made of nothing but line breaks, each growing to the platform's
    // separator: with a one-byte separator the bound is block_bytes, with "\r\n" it is twice that.
    const qint64 bound =
        qint64(save_stream::block_bytes) * qint64(file_format::platform_line_separator().size());
    for (qint64 size : blocks) EXPECT_LE(size, bound);
}

TEST(Save, AWritableFileInAFolderTheUserMayNotWriteToIsWrittenInPlace) {
    // The folder refuses new files to the user, so no temporary file can stand beside the file;
    // the file itself is writable. Root may write anywhere: as root the save runs with the file
    // system identity of `nobody` (setfsuid, on this thread only, which also drops the capability
    // to override permissions, as running under `setpriv --reuid=nobody` would); as any other
    // user the folder's own permissions do it.
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "old\n");
    ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
    // Declared after `dir` and therefore destroyed before it: the folder is writable again by the
    // time the QTemporaryDir removes its contents, also when an assertion or a skip ends the test
    // early.
    struct Restore {
        QString folder;
        ~Restore() { ::chmod(folder.toLocal8Bit().constData(), 0755); }
    } restore{dir.path()};

    // The editor is built and the file loaded under the process's own identity. Just the two
    // probes and the save run under the other one, so a failure points at the save.
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.type("new");
    const bool as_root = ::geteuid() == 0;
    // Fallback ids, used if the system has no account by that name.
    uid_t user = 65534;
    gid_t group = 65534;
    if (const passwd* nobody = ::getpwnam("nobody")) {
        user = nobody->pw_uid;
        group = nobody->pw_gid;
    }
    if (as_root) {
        ::setfsgid(group);
        ::setfsuid(user);
        // Each call returns the identity in force before it; an invalid one changes nothing.
        if (uid_t(::setfsuid(uid_t(-1))) != user) {
            ::setfsuid(0);
            ::setfsgid(0);
            GTEST_SKIP() << "cannot take the file-system identity of nobody here (setfsuid)";
        }
    }
    // Both conditions are tried out and not assumed. The first attempt creates a file if the
    // folder lets it; the second opens for reading and writing, which does not truncate, so
    // "old\n" is still there for the save. The save runs only if both premises hold.
    const bool folder_refuses = !QFile(dir.filePath("probe")).open(QIODevice::WriteOnly);
    const bool file_reachable = QFile(path).open(QIODevice::ReadWrite);
    if (folder_refuses && file_reachable) {
        f.app().save_file();
        f.finish_work();
    }
    // Must come before the skips and checks below: they can leave the test, and the rest of the
    // run would then go on under the borrowed identity.
    if (as_root) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    if (!folder_refuses) GTEST_SKIP() << "this file system lets the user write to the folder";
    if (!file_reachable)
        GTEST_SKIP() << "the unprivileged user cannot reach the file in "
                     << dir.path().toStdString() << " (a temporary folder under a private one?)";
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(read_bytes(path), on_disk("old\nnew"));
    EXPECT_EQ(f.app().last_saved_content, text_digest::of("old\nnew"));
    // The file is alone in its folder: neither the save nor the probe left anything beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.py"});
}

TEST(Save, WithoutAPathAsksAndACancelChangesNothing) {
    EditorFixture f;
    f.type("text");
    // No path is queued for the save dialog, so it is shown once and counts as cancelled.
    f.app().save_file();
    f.finish_work();
    EXPECT_EQ(f.prompts.save_dialogs, 1);
    EXPECT_FALSE(f.app().current_file.has_value());
    EXPECT_TRUE(f.app().last_saved_content.empty_text());
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
}

TEST(SaveAs, SetsThePathAndTheTitle) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new name.txt");
    EditorFixture f;
    f.type("hello\n");
    f.prompts.save_paths = {path};
    f.app().save_file_as();
    f.finish_work();
    EXPECT_EQ(read_bytes(path), on_disk("hello\n"));
    EXPECT_EQ(f.app().current_file, path);
    // After Save As the digest belongs to the text just written, so the document counts as saved
    // under its new name.
    EXPECT_EQ(f.app().last_saved_content, text_digest::of("hello\n"));
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - new name.txt");
}

// Two ways of failing: the first two values choose a target that cannot be written, so the save
// goes through Save As; the last two keep the file that is open and make the write step itself
// fail.
enum class Failure { missing_folder, folder_as_target, write_fails, out_of_memory };

class SaveFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(SaveFailure, ShowsTheErrorAndKeepsTheOldFileAndTheState) {
    QTemporaryDir dir;
    const QString original = dir.filePath("orig.py");
    write_bytes(original, "old content\n");
    bool fail_writes = false;
    bool no_memory = false;
    EditorFixture f;
    // Installed before the load but harmless until the switch below sets one of the flags, which
    // it reads by reference. A refused write returns false without touching the device, and the
    // exception stands for an allocation that fails in the middle of the save.
    SkerrinInternals::write_bytes(f.app()) = [&](QIODevice& device, const char* data, qint64 size) {
        if (no_memory) throw std::bad_alloc();
        return !fail_writes && device.write(data, size) == size;
    };
    f.app().open_file_by_path(original);
    f.finish_work();
    f.type("new");
    QString target = original;
    switch (GetParam()) {
        case Failure::missing_folder:
            target = dir.filePath("no/such/folder/x.py");
            break;
        case Failure::folder_as_target:
            target = dir.filePath("folder");
            // The folder is made inside the temporary one, yet it does not disturb the count of
            // files at the end, as that listing leaves folders out.
            ASSERT_TRUE(QDir().mkdir(target));
            break;
        case Failure::write_fails:
            fail_writes = true;  // as on a full disk
            break;
        case Failure::out_of_memory:
            no_memory = true;
            break;
    }
    // Save goes to the open file, Save As to another target. In both cases the path, title, digest
    // and original file checked below must be those from before the attempt.
    if (target == original) {
        f.app().save_file();
        f.finish_work();
    } else {
        f.prompts.save_paths = {target};
        f.app().save_file_as();
        f.finish_work();
    }
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_TRUE(f.prompts.errors[0].startsWith("Ошибка|Не удалось сохранить файл:\n"));
    if (GetParam() == Failure::out_of_memory) {
        EXPECT_EQ(f.prompts.errors[0],
                  "Ошибка|Не удалось сохранить файл:\nне хватает памяти, чтобы сохранить файл");
    }
    if (GetParam() == Failure::missing_folder) {
        EXPECT_EQ(f.prompts.errors[0],
                  "Ошибка|Не удалось сохранить файл:\nнет такого файла или папки");
    }
    if (GetParam() == Failure::folder_as_target) {
        EXPECT_EQ(f.prompts.errors[0], "Ошибка|Не удалось сохранить файл:\nэто папка, а не файл");
    }
    if (GetParam() == Failure::write_fails) {  // a failure for which the system gives no reason
        EXPECT_EQ(f.prompts.errors[0],
                  "Ошибка|Не удалось сохранить файл:\nнеизвестная ошибка\n"
                  "Файл на диске не изменён.");
    }
    EXPECT_EQ(read_bytes(original), "old content\n");
    EXPECT_EQ(f.app().current_file, original);
    EXPECT_EQ(f.app().last_saved_content, text_digest::of("old content\n"));
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - orig.py");
    EXPECT_EQ(f.area().text(), "old content\nnew");
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    if (GetParam() == Failure::write_fails) {
        // The exit guard's save fails too: the window stays open with the text.
        f.prompts.answers = {Prompts::Answer::yes};
        // Answering yes leads to another save, which fails because the flag is still set. Closing
        // regardless would lose the text, so the window has to stay; the list of errors keeps
        // growing, hence two.
        f.app().confirm_exit();
        f.finish_work();
        EXPECT_TRUE(f.window().isVisible());
        EXPECT_EQ(f.prompts.errors.size(), 2);
        EXPECT_EQ(read_bytes(original), "old content\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveFailure,
                         ::testing::Values(Failure::missing_folder, Failure::folder_as_target,
                                           Failure::write_fails, Failure::out_of_memory),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Failure::missing_folder:
                                     return std::string("missing_folder");
                                 case Failure::folder_as_target:
                                     return std::string("folder_as_target");
                                 case Failure::write_fails:
                                     return std::string("write_fails");
                                 case Failure::out_of_memory:
                                     return std::string("out_of_memory");
                             }
                             return std::string();
                         });

// Lowers the process's address-space limit to what it uses now and `headroom` more, so that one
// larger allocation fails; gives the old limit back when it goes.
class AddressSpaceLimit {
  public:
    explicit AddressSpaceLimit(std::size_t headroom) {
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer maps terabytes of shadow memory up front: no limit leaves it room.
        why = "the address-space limit cannot be lowered under AddressSanitizer";
        // `ok` is still false here, so the test skips itself with this reason and the destructor
        // has no limit to restore.
        return;
#endif
        ok = ::getrlimit(RLIMIT_AS, &old) == 0;
        std::ifstream status("/proc/self/status");
        std::string line;
        // Stays 0 if the system has no such status file or the file has no VmSize line; that is
        // then treated as a failure, since a limit worked out from 0 would be far below what is in
        // use.
        std::size_t used_kb = 0;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0) used_kb = std::stoul(line.substr(7));
        rlimit lower = old;
        // VmSize is given in kB. With 500000 kB in use and 32 MB of headroom the limit becomes
        // 512000000 + 33554432 = 545554432 bytes. Just the soft limit goes down; the hard one is
        // kept, so the process may raise the soft one again without privileges.
        lower.rlim_cur = used_kb * 1024 + headroom;
        ok = ok && used_kb > 0 && ::setrlimit(RLIMIT_AS, &lower) == 0;
    }
    ~AddressSpaceLimit() {
        // Runs only when the limit was really lowered; otherwise `old` might not hold the
        // process's limits at all.
        if (ok) ::setrlimit(RLIMIT_AS, &old);
    }
    bool ok = false;
    const char* why = "cannot lower the address-space limit here";

  private:
    rlimit old{};
};

// 96 MB against the 32 MB of headroom below: a block of this size cannot be allocated under the
// limit, whereas small buffers still can.
constexpr std::size_t big_text = std::size_t(96) << 20;
constexpr std::size_t headroom = std::size_t(32) << 20;

TEST(OutOfMemory, ALoadWithoutMemoryForTheFileFailsAndChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(big_text)));  // NUL bytes are text too
    }
    EditorFixture f;
    f.type("keep");
    {
        // The limit lasts just for this block, which includes the wait for the load to finish. The
        // checks that follow run with normal memory again, so their own strings cannot fail.
        AddressSpaceLimit limit(headroom);
        if (!limit.ok) GTEST_SKIP() << limit.why;
        f.app().open_file_by_path(path);
        f.finish_work();
    }
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_EQ(f.prompts.errors[0],
              "Ошибка|Не удалось открыть файл:\nне хватает памяти, чтобы открыть файл");
    EXPECT_EQ(f.area().text(), "keep");
    EXPECT_FALSE(f.app().current_file.has_value());
}

// The exit guard keeps a digest, not a copy: a save that has memory for its small blocks has all
// it needs, and afterwards closing asks nothing.
TEST(OutOfMemory, ASaveNeedsNoCopyOfTheText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    EditorFixture f;
    // Lines of a hundred bytes: the window paints while the save runs, and laying out one line
    // of 96 MB would need memory of its own.
    std::string text;
    while (text.size() < big_text) text += std::string(99, 'x') + "\n";
    // The editor gets its 96 MB before the limit is set. The usage measured afterwards includes
    // them, so the headroom is left entirely to the save.
    f.area().add_text(text);
    f.prompts.save_paths = {path};
    {
        // The write needs only small blocks; a copy of the text written would not fit.
        AddressSpaceLimit limit(headroom);
        if (!limit.ok) GTEST_SKIP() << limit.why;
        f.app().save_file_as();
        f.finish_work();
    }
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    // Each "\n" grows to the separator, so the size is the text plus (separator length - 1) for
    // every break. The text is 1006633 lines of 100 bytes, 100663300 in all: a one-byte separator
    // adds nothing, "\r\n" adds 1006633. The size is compared instead of the content, which spares
    // reading the file back.
    EXPECT_EQ(QFileInfo(path).size(),
              qint64(text.size() + (file_format::platform_line_separator().size() - 1) *
                                       std::size_t(std::count(text.begin(), text.end(), '\n'))));
    EXPECT_EQ(f.app().current_file, path);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - big.txt");
    EXPECT_EQ(f.app().last_saved_content, text_digest::of(text));
    f.app().confirm_exit();
    f.finish_work();
    EXPECT_EQ(f.prompts.questions.size(), 0);
}

TEST(ExitGuard, AsksOnlyWhenTheTextDiffersFromTheSavedText) {
    EditorFixture f;
    // One letter typed and removed again: the undo history has steps, yet the text equals the
    // empty saved one. The guard therefore goes by content and not by whether anything was edited.
    f.type("a");
    f.key(Qt::Key_Backspace);
    f.app().confirm_exit();
    f.finish_work();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_FALSE(f.window().isVisible());
}

TEST(ExitGuard, UndoneChangesAskNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    write_bytes(path, "abc");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    // The same rule with a loaded file: "abc" becomes "ab" and then "abc" again by typing, not by
    // undo. Equal text is enough for closing without a question.
    f.key(Qt::Key_Backspace);
    f.type("c");
    f.app().confirm_exit();
    f.finish_work();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
    EXPECT_FALSE(f.window().isVisible());
}

// `closes` and `written` are separate because they do not go together: "no" closes without
// writing, while "yes" followed by a cancelled save dialog does neither, as closing then would
// lose the text.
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
    // An empty path stands for a cancelled dialog. For "no" and "cancel" a usable path is queued
    // all the same, so a save made by mistake would leave a file for the check below to find.
    f.prompts.save_paths = {target};
    f.window().close();  // the title bar's button goes through the exit guard too
    f.settle();
    f.finish_work();
    ASSERT_EQ(f.prompts.questions.size(), 1);
    EXPECT_EQ(f.prompts.questions[0], "Выход из Skerrin|Вы хотите сохранить изменения в файле?");
    EXPECT_EQ(f.window().isVisible(), !GetParam().closes);
    EXPECT_EQ(!target.isEmpty() && QFile::exists(target), GetParam().written);
    if (GetParam().written) {
        // Compared without on_disk, since the text has no line break to convert.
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
    // Belongs to the window as its parent, so the test does not delete it. Closing a dialog of
    // this kind hides it and leaves the object alive, so its visibility can still be asked for.
    auto* other = new QDialog(&f.window());
    other->show();
    f.app().confirm_exit();
    f.finish_work();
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
        // At start-up a path that does not exist is passed over in silence, unlike the same path
        // given to open_file_by_path, which shows an error. A folder does exist, so it is reported
        // in both cases.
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
    // Uses the real Qt dialogs here, where the other tests use the fixture's prepared answers.
    fill_with_qt_dialogs(prompts, &parent);
    QString seen_filters;
    // Queued beforehand because save_path does not return while the modal dialog is open: the
    // timer fires from within the dialog's event loop, finds it as the active modal widget and
    // fills it in. Everything wanted from the dialog, such as its filters, is copied out at that
    // point.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen_filters = dialog->nameFilters().join(";;") + "|" + dialog->selectedNameFilter();
        dialog->setDirectory(dir.path());
        dialog->selectFile("noext");
        // QFileDialog makes accept protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto path = prompts.save_path();
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.filePath("noext.py"));
    EXPECT_EQ(seen_filters,
              "Python Files (*.py);;Text Files (*.txt);;All Files (*.*)|Python Files (*.py)");
}

}  // namespace

namespace {

constexpr std::size_t block_size = load_stream::block_bytes;  // what the load reads at a time

// Exactly `size` bytes of ordinary short lines, the last one cut off: a file the component lays
// out in no time, unlike one line of the same length.
std::string ordinary_lines(std::size_t size) {
    std::string text;
    text.reserve(size + 32);
    while (text.size() < size) text += "total = total + count  # running sum\n";
    // The lines are plain ASCII, so cutting them at any byte leaves valid UTF-8 and the seam cases
    // add no fault of their own.
    text.resize(size);
    return text;
}

struct SeamCase {
    const char* name;
    std::string at_seam;  // placed so that the load's first block ends inside it
    // From 1 up to one less than the length of `at_seam`, so that there is something on both
    // sides. For the four-byte character with 3, three bytes end the first block and the last one
    // opens the second.
    std::size_t before;   // how many of its bytes fall in the first block
    std::string loaded;   // what it becomes in the document
};

class LoadSeam : public ::testing::TestWithParam<SeamCase> {};

// A file is read in blocks: what straddles the end of one is loaded as if read whole.
TEST_P(LoadSeam, LoadsAsIfReadWhole) {
    const SeamCase& c = GetParam();
    // Shortened by `before`, so that these lines and the first `before` bytes of the seam text
    // fill the first block exactly. In "\r\r\n" with 2, both CR end the first block and the LF
    // opens the second: the first CR is a break of its own, the second must wait for its LF, and
    // the result is two breaks, not three.
    const std::string before_seam = ordinary_lines(block_size - c.before);
    std::string bytes = before_seam + c.at_seam;
    // Puts ordinary text after the seam, so the end of the file does not settle what the bytes at
    // the seam mean.
    bytes += "tail";
    QTemporaryDir dir;
    const QString path = dir.filePath("seam.txt");
    write_bytes(path, bytes);
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    ASSERT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    const std::string expected = before_seam + c.loaded + "tail";
    // Compared inside EXPECT_TRUE, so that a failure does not print two texts of a whole block
    // each.
    EXPECT_TRUE(f.area().text() == expected);
    EXPECT_EQ(f.app().last_saved_content, text_digest::of(expected));
    f.app().confirm_exit();
    f.finish_work();
    EXPECT_TRUE(f.prompts.questions.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Documents, LoadSeam,
    ::testing::Values(SeamCase{"crlf", "\r\n", 1, "\n"}, SeamCase{"lone_cr", "\rb", 1, "\nb"},
                      SeamCase{"cr_cr_lf", "\r\r\n", 2, "\n\n"},
                      SeamCase{"two_bytes", "\xd0\xb6", 1, "\xd0\xb6"},
                      SeamCase{"four_bytes_1", "\xf0\x9f\x98\x80", 1, "\xf0\x9f\x98\x80"},
                      SeamCase{"four_bytes_3", "\xf0\x9f\x98\x80", 3, "\xf0\x9f\x98\x80"}),
    [](const auto& info) { return std::string(info.param.name); });

// A fault past the first block is found before anything changes, at its place in the file.
TEST(Open, AFaultFarIntoTheFileLeavesTheDocumentAndNamesItsPlace) {
    std::string bytes = ordinary_lines(block_size + 1000);
    // 0xFF cannot occur anywhere in UTF-8. The file is 1000 bytes longer than a block, so offset
    // block_size + 10 lies in the second one.
    bytes[block_size + 10] = '\xff';
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.txt");
    write_bytes(path, bytes);
    EditorFixture f;
    f.type("keep");
    f.app().open_file_by_path(path);
    f.finish_work();
    ASSERT_EQ(f.prompts.errors.size(), 1);
    // The place is counted from the start of the file. An offset within its block would be just
    // 10.
    EXPECT_TRUE(f.prompts.errors[0].contains(QString::number(block_size + 10)))
        << f.prompts.errors[0].toStdString();
    EXPECT_EQ(f.area().text(), "keep");
    // The typed text is still the step to undo and there is none to redo: the failed load was not
    // put into the document and then taken back.
    EXPECT_TRUE(f.area().can_undo());
    EXPECT_FALSE(f.area().can_redo());
}

// The exit guard against a whole copy of the saved text, through random edits, undo, redo,
// saves and loads.
TEST(ExitGuard, AgreesWithAWholeTextComparison) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.py");
    write_bytes(path, "start\n");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    // The plain model to compare with: a full copy of the text at the last load or save, against
    // which the guard's own answer is checked after every step.
    std::string saved = "start\n";
    std::mt19937 rng(3);
    TextArea& area = f.area();
    for (int step = 0; step < 400; ++step) {
        // Eight equally likely values: two insert, one deletes, two undo, one redoes, one saves,
        // and the last loads, though merely on every third step. With more undos than redos the
        // text often comes back to the saved one, the case in which a digest or a history mark
        // could go wrong.
        const int op = std::uniform_int_distribution<int>(0, 7)(rng);
        switch (op) {
            case 0:
            case 1:
                // A random byte offset may fall inside a "ж". Stepping forward and then back lands
                // on the start of a character, so the insertion cannot split one and make the text
                // invalid.
                area.insert_text(area.position_before(area.position_after(
                                     std::uniform_int_distribution<Pos>(0, area.length())(rng))),
                                 std::uniform_int_distribution<int>(0, 1)(rng) ? "x" : "ж\n");
                break;
            case 2:
                // Removes the last character whole, two bytes for "ж". An empty document has none,
                // hence the check.
                if (area.length() > 0)
                    area.delete_range(area.position_before(area.length()),
                                      area.length() - area.position_before(area.length()));
                break;
            case 3:
            case 4:
                if (area.can_undo()) f.app().undo_action();
                break;
            case 5:
                if (area.can_redo()) f.app().redo_action();
                break;
            case 6:
                f.app().save_file();
                f.finish_work();
                saved = area.text();
                break;
            default:
                if (step % 3 == 0) {
                    f.app().open_file_by_path(path);
                    f.finish_work();
                    saved = area.text();
                }
                break;
        }
        // Checked for equality, so both mistakes are caught: calling changed text saved, and
        // calling saved text changed. ASSERT stops at the first step that disagrees, and the
        // message gives the step and the operation.
        ASSERT_EQ(SkerrinInternals::document_is_saved(f.app()), area.text() == saved)
            << "step " << step << " op " << op;
        ASSERT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    }
}

}  // namespace

namespace {

// Long work, made long for the test: speeds of 1 MB a second make a 12 MB file a long open and
// a long save, read and written in several blocks.
constexpr qint64 slow = qint64(1) << 20;

// Gives the same text on every call, which other tests rely on when they work out its size again.
// A line is 18 bytes, so 12 MB are reached with 699051 lines or 12582918 bytes.
std::string long_text() {
    std::string text;
    while (text.size() < (std::size_t(12) << 20)) text += "def line():  # ж\n";
    return text;
}

TEST(Progress, ShortWorkShowsNoDialog) {
    QTemporaryDir dir;
    const QString path = dir.filePath("short.py");
    write_bytes(path, "x = 1\n");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.app().save_file();
    f.finish_work();
    EXPECT_TRUE(f.prompts.progress_texts.isEmpty());
}

TEST(Progress, ALongOpenShowsTheFileNameAndRunsToTheEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.py");
    const std::string text = long_text();
    write_bytes(path, text);
    EditorFixture f;
    // At 2^20 bytes a second, twelve megabytes count as some twelve seconds of work, enough for
    // the progress dialog to appear without the test taking that long.
    SkerrinInternals::set_work_speeds(f.app(), slow, slow);
    f.app().open_file_by_path(path);
    f.finish_work();
    EXPECT_EQ(f.prompts.progress_texts, QStringList{"Открывается файл «long.py»"});
    // The dialog is ended exactly once, to match the single text recorded when it was shown.
    EXPECT_EQ(f.prompts.progress_ends, 1);
    ASSERT_GE(f.prompts.progress_steps.size(), 4u);
    // The file fills a document of its own, shown only at the end: "Отмена" works throughout.
    for (const auto& step : f.prompts.progress_steps) EXPECT_TRUE(step.second);
    // The progress shown may stand still but must not go back.
    for (std::size_t i = 1; i < f.prompts.progress_steps.size(); ++i)
        EXPECT_GE(f.prompts.progress_steps[i].first, f.prompts.progress_steps[i - 1].first);
    EXPECT_TRUE(f.area().text() == text);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - long.py");
}

// Cancelled, an open leaves the text, the title, the path and the whole undo history, the
// step to redo included, as they were.
TEST(Progress, ACancelledOpenChangesNothing) {
    QTemporaryDir dir;
    const QString before_path = dir.filePath("before.py");
    write_bytes(before_path, "first\n");
    const QString path = dir.filePath("long.py");
    write_bytes(path, long_text());
    EditorFixture f;
    f.app().open_file_by_path(before_path);
    f.finish_work();
    f.type("ab");
    f.app().undo_action();  // a step to redo
    const std::string text = f.area().text();
    // Lowered after the small file has been loaded, so that just the open under test counts as
    // long.
    SkerrinInternals::set_work_speeds(f.app(), slow, slow);
    // False means that the user pressed cancel, here at the first step reported.
    f.prompts.progress_step = [](int, bool) { return false; };
    f.app().open_file_by_path(path);
    f.finish_work();
    EXPECT_EQ(f.prompts.progress_texts.size(), 1);
    EXPECT_EQ(f.prompts.progress_ends, 1);
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(f.area().text(), text);
    EXPECT_EQ(f.app().current_file, before_path);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - before.py");
    EXPECT_EQ(f.app().last_saved_content, text_digest::of("first\n"));
    ASSERT_TRUE(f.area().can_redo());
    f.app().redo_action();
    // Redo followed by two undos walks the whole history: "first\nab", then "first\n", then the
    // empty start with nothing left to undo. A cancelled load that had left a step behind would
    // show up as an extra text.
    EXPECT_EQ(f.area().text(), "first\nab");
    f.app().undo_action();
    f.app().undo_action();
    EXPECT_EQ(f.area().text(), "");
    EXPECT_FALSE(f.area().can_undo());
}

// Cancelled, a save leaves the file on disk byte for byte, and the document counts as unsaved.
TEST(Progress, ACancelledSaveLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.py");
    write_bytes(path, "on disk\n");
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.area().add_text(long_text());
    SkerrinInternals::set_work_speeds(f.app(), slow, slow);
    // Counts the steps so that the cancel comes at the second one, with the save already under
    // way. The lambda holds it by reference, so setting it back to 0 arms the same cancel again
    // for Save As.
    int steps = 0;
    f.prompts.progress_step = [&](int, bool cancellable) {
        EXPECT_TRUE(cancellable);
        return ++steps < 2;
    };
    f.app().save_file();
    f.finish_work();
    EXPECT_EQ(f.prompts.progress_texts, QStringList{"Сохраняется файл «doc.py»"});
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(read_bytes(path), "on disk\n");
    // What had been written when the cancel came is gone too: no partial file is left in the
    // folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"doc.py"});
    EXPECT_EQ(f.app().last_saved_content, text_digest::of("on disk\n"));
    // The answer keeps the window open, because the test goes on with the same editor. That the
    // question is asked at all shows that the cancelled save did not mark the text as saved.
    f.prompts.answers = {Prompts::Answer::cancel};
    f.app().confirm_exit();
    f.finish_work();
    EXPECT_EQ(f.prompts.questions.size(), 1);
    // Save As cancelled the same way leaves no file and keeps the path and title.
    steps = 0;
    f.prompts.save_paths = {dir.filePath("other.py")};
    f.app().save_file_as();
    f.finish_work();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other.py")));
    EXPECT_EQ(f.app().current_file, path);
    EXPECT_EQ(f.window().windowTitle(), "Skerrin - doc.py");
}

// A close request while a file loads stops the load, then the exit guard asks as usual.
TEST(Progress, ClosingDuringALoadCancelsThenAsks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.py");
    write_bytes(path, long_text());
    EditorFixture f;
    f.type("unsaved");
    SkerrinInternals::set_work_speeds(f.app(), slow, slow);
    f.prompts.answers = {Prompts::Answer::cancel};
    // The close request is sent once. The step keeps returning true, so the request from the
    // window, and not the dialog's cancel, is what stops the load.
    bool closed = false;
    f.prompts.progress_step = [&](int, bool) {
        if (!closed) {
            closed = true;
            f.window().close();  // the window manager's close request, through the window
        }
        return true;
    };
    f.app().open_file_by_path(path);
    f.finish_work();
    EXPECT_EQ(f.area().text(), "unsaved");
    EXPECT_FALSE(f.app().current_file.has_value());
    ASSERT_EQ(f.prompts.questions.size(), 1);
    EXPECT_TRUE(f.window().isVisible());
}

}  // namespace

namespace {

// The texts the undo history leads to, from the oldest to the newest, and where the document
// stands among them. The document is left where it stood.
struct History {
    std::vector<std::string> texts;
    std::size_t at = 0;
    bool operator==(const History&) const = default;
};

// Walks to the oldest text counting the undos, then to the newest collecting each text, and undoes
// its way back; it makes no edit, so the steps to redo survive. `at` ends as the distance from the
// newest text. With four texts and the document at the third, two undos are counted, one undo
// returns it there, and the result is 4 - 1 - 2 = 1.
History history_of(EditorFixture& f) {
    DocumentHistory& steps = SkerrinInternals::history(f.app());
    TextArea& area = f.area();
    History history;
    while (steps.can_undo()) {
        steps.undo();
        ++history.at;
    }
    history.texts.push_back(area.text());
    while (steps.can_redo()) {
        steps.redo();
        history.texts.push_back(area.text());
    }
    for (std::size_t i = history.texts.size() - 1; i > history.at; --i) steps.undo();
    history.at = history.texts.size() - 1 - history.at;
    return history;
}

// Everything a refused load must leave as it was.
struct DocumentState {
    std::string text;
    QString title;
    std::optional<QString> current_file;
    text_digest::Digest saved;
    bool is_saved;
    History history;
    // Compares member by member, the whole history included, so one EXPECT_EQ covers everything.
    bool operator==(const DocumentState&) const = default;
};

// The values in the braces are evaluated from left to right, so the text and title are read before
// history_of moves through the document, and that puts it back where it stood.
DocumentState state_of(EditorFixture& f) {
    return {f.area().text(),
            f.window().windowTitle(),
            f.app().current_file,
            f.app().last_saved_content,
            SkerrinInternals::document_is_saved(f.app()),
            history_of(f)};
}

// GoogleTest finds this function by argument lookup and uses it in failure messages; without it a
// failed comparison would print the object's raw bytes.
void PrintTo(const DocumentState& s, std::ostream* os) {
    *os << "text of " << s.text.size() << " bytes, title " << s.title.toStdString() << ", "
        << s.history.texts.size() << " texts in the history, at " << s.history.at;
}

// A long file that `rewrite` puts FF FE into, far past the first block.
std::string with_bad_bytes() {
    // Two bytes take the place of two, so the length stays 12582918 and nothing else moves. The
    // middle, offset 6291459, is 9 bytes into a line, on the ")" of "line():", so no letter is cut
    // in half and the first invalid byte is the 0xFF itself.
    std::string text = long_text();
    text.replace(text.size() / 2, 2, "\xFF\xFE");
    return text;
}

// Three causes: bytes in the file that are not text, the user giving up by cancelling or closing,
// and another program changing the file while it is being read.
enum class Refusal {
    invalid_far_in,
    cancelled,
    rewritten_while_read,
    grown_while_read,
    shrunk_while_read,
    closed_while_read
};

class RefusedLoad : public ::testing::TestWithParam<Refusal> {};

// Refused or cancelled, a load leaves the text, the title, the path, the saved state and the whole
// history, its steps to redo included, as they were.
TEST_P(RefusedLoad, LeavesTheDocumentAndItsHistoryAsTheyWere) {
    QTemporaryDir dir;
    const QString before_path = dir.filePath("before.py");
    write_bytes(before_path, "first\n");
    const QString path = dir.filePath("long.py");
    write_bytes(path, GetParam() == Refusal::invalid_far_in ? with_bad_bytes() : long_text());
    EditorFixture f;
    f.app().open_file_by_path(before_path);
    f.finish_work();
    f.type("ab");
    f.app().undo_action();  // a step to redo
    const DocumentState before = state_of(f);
    ASSERT_TRUE(f.area().can_redo());
    SkerrinInternals::set_work_speeds(f.app(), slow, slow);
    // Used when the window is closed during the load: the exit guard then asks, and Cancel keeps
    // the editor open for the comparison.
    f.prompts.answers = {Prompts::Answer::cancel};
    int steps = 0;
    f.prompts.progress_step = [&](int, bool) {
        // The disturbance happens once, at the first step; later steps just let the work go on.
        if (++steps > 1) return true;
        switch (GetParam()) {
            case Refusal::invalid_far_in:
                return true;
            case Refusal::cancelled:
                return false;
            case Refusal::rewritten_while_read:
                // In place, as a program that writes the same file does: the rest of the
                // read sees the new bytes.
                write_bytes(path, with_bad_bytes());
                // The rewritten file has the same length, so the load is refused for the invalid
                // bytes it meets and not for a change of size.
                return true;
            case Refusal::grown_while_read: {
                // Closed at the end of this case, so the five extra bytes have reached the file
                // before the load goes on.
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::Append));
                file.write("more\n");
                return true;
            }
            case Refusal::shrunk_while_read:
                EXPECT_TRUE(QFile::resize(path, qint64(long_text().size() / 2)));
                return true;
            case Refusal::closed_while_read:
                f.window().close();
                return true;
        }
        return true;
    };
    f.app().open_file_by_path(path);
    f.finish_work();
    // Guards against an empty test: had no progress been reported, the file would not have been
    // disturbed at all.
    EXPECT_GE(steps, 1);
    if (GetParam() == Refusal::invalid_far_in || GetParam() == Refusal::rewritten_while_read) {
        ASSERT_EQ(f.prompts.errors.size(), 1);
        // The position is that of the replaced bytes, half the text's length, worked out in the
        // same way as in with_bad_bytes.
        EXPECT_TRUE(f.prompts.errors[0].contains("недопустимый байт UTF-8 0xFF в позиции " +
                                                 QString::number(long_text().size() / 2)))
            << f.prompts.errors[0].toStdString();
    } else if (GetParam() == Refusal::grown_while_read ||
               GetParam() == Refusal::shrunk_while_read) {
        ASSERT_EQ(f.prompts.errors.size(), 1);
        EXPECT_EQ(
            f.prompts.errors[0],
            QStringLiteral("Ошибка|Не удалось открыть файл:\nфайл изменился, пока его читали"));
    } else {
        // Cancelling or closing is the user's own decision, so no error is shown for it.
        EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    }
    EXPECT_EQ(state_of(f), before);
    // The step to redo is the one that was there.
    f.app().redo_action();
    EXPECT_EQ(f.area().text(), "first\nab");
    EXPECT_FALSE(f.area().can_redo());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedLoad,
                         ::testing::Values(Refusal::invalid_far_in, Refusal::cancelled,
                                           Refusal::rewritten_while_read, Refusal::grown_while_read,
                                           Refusal::shrunk_while_read, Refusal::closed_while_read),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Refusal::invalid_far_in:
                                     return std::string("invalid_far_in");
                                 case Refusal::cancelled:
                                     return std::string("cancelled");
                                 case Refusal::rewritten_while_read:
                                     return std::string("rewritten_while_read");
                                 case Refusal::grown_while_read:
                                     return std::string("grown_while_read");
                                 case Refusal::shrunk_while_read:
                                     return std::string("shrunk_while_read");
                                 case Refusal::closed_while_read:
                                     return std::string("closed_while_read");
                             }
                             return std::string();
                         });

// "Отмена" pressed while the file is being read (the third block read, past the zeroing of the
// new buffer) stops the reading there: the worker reads no further block, and the document shown
// stays as it was.
TEST(CancelledOpen, StopsReadingInTheBlockItCameIn) {
    QTemporaryDir dir;
    const QString before = dir.filePath("before.py");
    write_bytes(before, "first\n");
    const QString path = dir.filePath("long.py");
    const std::string text = long_text();
    write_bytes(path, text);
    // Held by pointer so that the editor can be destroyed in the middle of the test, before the
    // counters are judged.
    auto f = std::make_unique<EditorFixture>();
    f->app().open_file_by_path(before);
    f->finish_work();

    // The counters are atomic because the worker updates them while the progress step reads them.
    // Declared after the editor, they would be destroyed before it, so the reset below also ends
    // the hook's use of them in time.
    std::atomic<qint64> read_before{0}, read_after{0};
    std::atomic<int> reads_after{0};
    std::atomic<bool> cancelled{false};
    // Reads for real and books the bytes under "before" or "after" according to the flag. A read
    // that gives 0 or an error adds no bytes but still counts as a read once the cancel has come.
    SkerrinInternals::read_bytes(f->app()) = [&](QIODevice& device, char* data, qint64 size) {
        const qint64 got = device.read(data, size);
        if (got > 0) (cancelled ? read_after : read_before) += got;
        if (cancelled) ++reads_after;
        return got;
    };
    SkerrinInternals::set_work_speeds(f->app(), slow, slow);
    const qint64 block = qint64(1) << 20;
    f->prompts.progress_step = [&](int, bool) {
        if (read_before < 3 * block) return true;
        // Set before false is returned, so a read that finishes from here on is booked as coming
        // after the cancel.
        cancelled = true;
        return false;
    };
    f->app().open_file_by_path(path);
    f->finish_work();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(f->area().text(), "first\n");
    EXPECT_EQ(f->app().current_file, before);
    EXPECT_TRUE(f->prompts.errors.isEmpty()) << f->prompts.errors.join("\n").toStdString();
    // The window's end waits for the worker it left reading.
    f.reset();
    // Judged after the editor is gone, when no read can be added any more. The lower bound shows
    // that the cancel waited for three blocks. The upper one allows for the worker having run on
    // before the step was called, but is still far below the file's 12 MB.
    EXPECT_GE(read_before.load(), 3 * block);
    EXPECT_LT(read_before.load(), 5 * block) << "the cancel came late";
    EXPECT_EQ(read_after.load(), 0)
        << "bytes read after the cancel, in " << reads_after.load() << " reads, of " << text.size();
}

}  // namespace
