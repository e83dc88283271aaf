// What a failed save leaves on disk: the old file whole, or a complete copy of the new text that
// the error box names. The faults are made by the fault shim (tests/fault_shim), which makes one
// chosen call of the C library fail; a test that does not find it preloaded runs itself again in
// a process that has it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>

#include "core/document/file_format.h"
#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/internals.h"

namespace {

std::string on_disk(const std::string& text) {
    std::string out;
    file_format::append_with_separator(out, text, file_format::platform_line_separator());
    return out;
}

// About 2.5 MB, so that the text goes out in several blocks and a fault can strike after the
// first megabyte.
std::string old_text() {
    std::string text;
    while (text.size() < 1500000) text += "old = 'старое'\n";
    return text;
}
std::string added_text() {
    std::string text;
    while (text.size() < 1000000) text += "new = 'новое'\n";
    return text;
}

// Writes the old text at `path`, links `second_name` to it unless empty, opens it and adds the
// new lines at its end.
void open_and_grow(EditorFixture& f, const QString& path, const QString& second_name) {
    write_bytes(path, on_disk(old_text()));
    if (!second_name.isEmpty()) {
        ASSERT_EQ(
            ::link(QFile::encodeName(path).constData(), QFile::encodeName(second_name).constData()),
            0);
    }
    f.app().open_file_by_path(path);
    f.finish_work();
    f.area().add_text(added_text());
}

using SetFault = void (*)(const char*, long, long, long, const char*);
using FaultCount = long (*)();

SetFault set_fault() {
    return reinterpret_cast<SetFault>(::dlsym(RTLD_DEFAULT, "skerrin_fault_set"));
}

// Sets TMPDIR, the user's temporary folder, for as long as it lives.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const QString& path) : old(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFolder() {
        if (old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  private:
    QByteArray old;
};

// Which file of the save a fault strikes.
enum class File {
    replacement,  // the new file beside the old one that takes its name (one name only)
    folder,       // the folder, synced after the new file took the name
    copy_beside,  // in place: the copy of the new text beside the file
    any_copy,     // in place: the copy, beside the file or in the temporary folder
    target,       // in place: the file itself
};

// What is on disk after the save.
enum class Left {
    saved,          // the new text under the file's names; no box, no copy left
    old_file,       // the old file whole; no copy left
    old_and_copy,   // the old file whole, and a complete copy named in the box
    copy_only,      // a complete copy named in the box; the file itself may be anything
    replaced_only,  // the new text under the file's name, though its sync was not confirmed
};

struct FaultCase {
    const char* name;
    bool in_place;  // the file has a second name, so it is written into
    const char* call;
    File file;
    long nth;    // the call that fails first: 2 for a write is after the first megabyte
    long times;  // how many fail from there: 0 for every one
    int code;
    Left left;
    const char* description;  // the system's failure, as the box names it
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class SaveFault : public ::testing::TestWithParam<FaultCase> {};

// Runs the current test again in a process of its own with the fault shim preloaded; true when
// that was done (the outcome is then this test's).
bool rerun_under_the_shim() {
#ifdef SKERRIN_FAULT_SHIM
    if (qEnvironmentVariableIsSet("SKERRIN_FAULT_CHILD")) return false;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", SKERRIN_FAULT_SHIM);
    environment.insert("SKERRIN_FAULT_CHILD", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=%1.%2")
             .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()))});
    const bool ended = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return true;
#else
    return false;
#endif
}

TEST_P(SaveFault, LeavesTheOldFileOrACompleteCopyAndSaysWhich) {
    const SetFault fault = set_fault();
    if (!fault) {
        if (rerun_under_the_shim()) return;
        GTEST_SKIP() << "needs the fault shim (tests/fault_shim) preloaded";
    }
    const FaultCase& c = GetParam();
    QTemporaryDir dir, spare;
    TemporaryFolder temporary(spare.path());
    const QString path = dir.filePath("a.py");
    const QString other = dir.filePath("b.py");
    const std::string old_bytes = on_disk(old_text());
    EditorFixture f;
    open_and_grow(f, path, c.in_place ? other : QString());
    const std::string new_text = f.area().text();
    const std::string new_bytes = on_disk(new_text);

    QString pattern;
    switch (c.file) {
        case File::replacement:
            // Any new file in the folder: named beside the old one, or made unnamed
            // (O_TMPFILE, which the system shows as "#inode (deleted)").
            pattern = dir.path() + "/[#a]*";
            break;
        case File::copy_beside:
            pattern = dir.path() + "/a.py.??????";
            break;
        case File::any_copy:
            pattern = "*/a.py.??????";
            break;
        case File::folder:
            pattern = dir.path();
            break;
        case File::target:
            pattern = path;
            break;
    }
    fault(c.call, c.nth, c.times, c.code, QFile::encodeName(pattern).constData());
    f.app().save_file();
    f.finish_work();
    const auto count = reinterpret_cast<FaultCount>(::dlsym(RTLD_DEFAULT, "skerrin_fault_count"));
    const long struck = count();
    fault("", 0, 0, 0, "");
    EXPECT_GT(struck, 0) << "the save never made the call that was to fail";

    QStringList names = QDir(dir.path()).entryList(QDir::Files);
    QStringList spares = QDir(spare.path()).entryList(QDir::Files);
    const QStringList own_names = c.in_place ? QStringList{"a.py", "b.py"} : QStringList{"a.py"};
    if (c.left == Left::saved) {
        EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
        EXPECT_TRUE(read_bytes(path) == new_bytes);
        EXPECT_EQ(names, own_names);
        EXPECT_TRUE(spares.isEmpty()) << spares.join(" ").toStdString();
        EXPECT_EQ(f.app().last_saved_content, text_digest::of(new_text));
        return;
    }
    ASSERT_EQ(f.prompts.errors.size(), 1);
    const QString box = f.prompts.errors[0];
    const QString start = QStringLiteral("Ошибка|Не удалось сохранить файл:\n") +
                          QString::fromUtf8(c.description) + "\n";
    EXPECT_TRUE(box.startsWith(start)) << box.toStdString();
    // The document is still the unsaved one.
    EXPECT_EQ(f.app().last_saved_content, text_digest::of(old_text()));
    EXPECT_TRUE(f.area().text() == new_text);

    QString copy;
    const QRegularExpressionMatch named = QRegularExpression("сохранён в «([^»]+)»\\.$").match(box);
    if (named.hasMatch()) copy = named.captured(1);
    switch (c.left) {
        case Left::saved:
            break;
        case Left::old_file:
            EXPECT_EQ(box, start + "Файл на диске не изменён.");
            EXPECT_TRUE(read_bytes(path) == old_bytes);
            EXPECT_EQ(names, own_names);
            EXPECT_TRUE(spares.isEmpty()) << spares.join(" ").toStdString();
            break;
        case Left::old_and_copy:
            ASSERT_FALSE(copy.isEmpty()) << box.toStdString();
            EXPECT_EQ(box, start + "Файл на диске не изменён; новый текст целиком сохранён в «" +
                               copy + "».");
            EXPECT_TRUE(read_bytes(path) == old_bytes);
            EXPECT_TRUE(read_bytes(copy) == new_bytes);
            break;
        case Left::copy_only:
            ASSERT_FALSE(copy.isEmpty()) << box.toStdString();
            EXPECT_EQ(box, start + "Файл «" + path + "» мог остаться записанным не полностью; " +
                               "новый текст целиком сохранён в «" + copy + "».");
            EXPECT_TRUE(read_bytes(copy) == new_bytes);
            // The copy stands beside the file, where it was made first.
            EXPECT_EQ(QFileInfo(copy).absolutePath(), dir.path());
            break;
        case Left::replaced_only:
            EXPECT_EQ(box, start +
                               "Файл уже заменён новым текстом, но запись на диск не "
                               "подтверждена.");
            EXPECT_TRUE(read_bytes(path) == new_bytes);
            EXPECT_EQ(names, own_names);
            break;
    }
    if (c.in_place) {
        // Both names still name one file.
        struct stat a {
        }, b{};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &a), 0);
        ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &b), 0);
        EXPECT_EQ(a.st_ino, b.st_ino);
    }
}

constexpr bool replacing = false, in_place = true;

INSTANTIATE_TEST_SUITE_P(
    Stages, SaveFault,
    ::testing::Values(
        // One name: the new file is written beside the old one and takes its name.
        FaultCase{"replacing_first_write", replacing, "write", File::replacement, 1, 0, EIO,
                  Left::old_file, "ошибка ввода-вывода"},
        FaultCase{"replacing_write_after_a_megabyte", replacing, "write", File::replacement, 2, 0,
                  ENOSPC, Left::old_file, "на диске не осталось места"},
        FaultCase{"replacing_sync", replacing, "fdatasync", File::replacement, 1, 0, EIO,
                  Left::old_file, "ошибка ввода-вывода"},
        FaultCase{"replacing_close", replacing, "close", File::replacement, 1, 0, EIO,
                  Left::old_file, "ошибка ввода-вывода"},
        FaultCase{"replacing_folder_sync", replacing, "fsync", File::folder, 1, 0, EIO,
                  Left::replaced_only, "ошибка ввода-вывода"},
        // A second name: a copy first, then the file itself.
        FaultCase{"in_place_copy_write", in_place, "write", File::any_copy, 2, 0, EIO,
                  Left::old_file, "ошибка ввода-вывода"},
        FaultCase{"in_place_copy_sync", in_place, "fdatasync", File::any_copy, 1, 0, EIO,
                  Left::old_file, "ошибка ввода-вывода"},
        FaultCase{"in_place_copy_close", in_place, "close", File::any_copy, 1, 0, EIO,
                  Left::old_file, "ошибка ввода-вывода"},
        // The copy beside the file fails (a full disk there): it is made in the temporary
        // folder instead, and the save goes through.
        FaultCase{"in_place_copy_beside_full", in_place, "write", File::copy_beside, 1, 0, ENOSPC,
                  Left::saved, ""},
        FaultCase{"in_place_reserve", in_place, "fallocate", File::target, 1, 0, ENOSPC,
                  Left::old_and_copy, "на диске не осталось места"},
        FaultCase{"in_place_quota", in_place, "fallocate", File::target, 1, 0, EDQUOT,
                  Left::old_and_copy, "превышена дисковая квота"},
        FaultCase{"in_place_first_write", in_place, "write", File::target, 1, 0, EIO,
                  Left::copy_only, "ошибка ввода-вывода"},
        FaultCase{"in_place_write_after_a_megabyte", in_place, "write", File::target, 2, 0, EIO,
                  Left::copy_only, "ошибка ввода-вывода"},
        FaultCase{"in_place_truncate", in_place, "ftruncate", File::target, 1, 0, EIO,
                  Left::copy_only, "ошибка ввода-вывода"},
        FaultCase{"in_place_sync", in_place, "fdatasync", File::target, 1, 0, EIO, Left::copy_only,
                  "ошибка ввода-вывода"},
        FaultCase{"in_place_close", in_place, "close", File::target, 1, 0, EIO, Left::copy_only,
                  "ошибка ввода-вывода"}),
    [](const auto& info) { return std::string(info.param.name); });

// "Отмена" stops a save in place while it writes the copy: the old file stays whole, no copy is
// left anywhere, and nothing is shown. Once the file itself is written "Отмена" is off.
TEST(SaveInPlace, StopsUntilTheOverwriteStarts) {
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stopped" : "run to its end");
        QTemporaryDir dir, spare;
        TemporaryFolder temporary(spare.path());
        const QString path = dir.filePath("a.py");
        EditorFixture f;
        open_and_grow(f, path, dir.filePath("b.py"));
        const std::string new_text = f.area().text();
        SkerrinInternals::set_work_speeds(f.app(), qint64(1) << 20, qint64(1) << 20);
        f.prompts.progress_step = [&](int, bool) { return !stop; };
        f.app().save_file();
        f.finish_work();
        EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"a.py", "b.py"}));
        EXPECT_TRUE(QDir(spare.path()).entryList(QDir::Files).isEmpty());
        const auto& steps = f.prompts.progress_steps;
        ASSERT_FALSE(steps.empty());
        EXPECT_TRUE(steps.front().second) << "\"Отмена\" is on while the copy is written";
        if (stop) {
            EXPECT_TRUE(read_bytes(path) == on_disk(old_text()));
            EXPECT_EQ(f.app().last_saved_content, text_digest::of(old_text()));
        } else {
            EXPECT_TRUE(read_bytes(path) == on_disk(new_text));
            EXPECT_FALSE(steps.back().second) << "\"Отмена\" is off while the file is written";
        }
    }
}

// A pipe with a second name at the path: the save neither waits for a reader nor feeds one the
// text; it is refused in Russian. A reader comes after a while, as a program reading the pipe
// would, and reads what it is given.
TEST(SaveRefuses, APipeWithASecondName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("pipe.py");
    const QByteArray native = QFile::encodeName(path);
    EditorFixture f;
    f.type("secret text");
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    ASSERT_EQ(::link(native.constData(), QFile::encodeName(dir.filePath("other.py")).constData()),
              0);
    std::atomic<long> fed{0};
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        char buffer[4096];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < until) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                fed += n;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(fd);
    });
    const auto start = std::chrono::steady_clock::now();
    f.prompts.save_paths = {path};
    f.app().save_file_as();
    const auto waited = std::chrono::steady_clock::now() - start;
    f.finish_work();
    reader.join();
    EXPECT_LT(waited, std::chrono::seconds(1)) << "the save waited for a reader of the pipe";
    EXPECT_EQ(fed.load(), 0);
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_EQ(f.prompts.errors[0],
              "Ошибка|Не удалось сохранить файл:\nэто не обычный файл, а устройство, канал или "
              "сокет");
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
}

}  // namespace
