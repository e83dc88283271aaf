// What a save keeps of the file it writes (owner, group, mode, other names, symbolic links), and
// the words of the error boxes for the failures the system names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/document/file_format.h"
#include "editor/scintilla.h"
#include "support/files.h"
#include "support/fixture.h"

namespace {

std::string on_disk(const std::string& text) {
    std::string out;
    file_format::append_with_separator(out, text, file_format::platform_line_separator());
    return out;
}

struct stat stat_of(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Numbers no account of this machine is likely to have: the checks of the file system use the
// numbers alone.
constexpr uid_t tester = 64101;
constexpr gid_t tester_group = 64101;
constexpr gid_t devs = 64102;

// The file-system identity of an unprivileged user on this thread only, as long as it lasts:
// setfsuid to a user other than root drops root's rights to override permissions and to give
// files away, and the groups are set by the system call itself (the C library's setgroups would
// change every thread). Root is needed to take it.
class AsUser {
  public:
    AsUser(uid_t user, gid_t group, std::vector<gid_t> supplementary) {
        if (::geteuid() != 0) return;
        const int n = ::getgroups(0, nullptr);
        saved.resize(std::size_t(std::max(n, 0)));
        if (n > 0 && ::getgroups(n, saved.data()) != n) return;
        if (::syscall(SYS_setgroups, supplementary.size(), supplementary.data()) != 0) return;
        ::setfsgid(group);
        ::setfsuid(user);
        // Each call returns the identity in force before it; an invalid one changes nothing.
        taken = uid_t(::setfsuid(uid_t(-1))) == user && gid_t(::setfsgid(gid_t(-1))) == group;
    }
    ~AsUser() {
        if (::geteuid() != 0) return;
        ::setfsuid(0);
        ::setfsgid(0);
        ::syscall(SYS_setgroups, saved.size(), saved.data());
    }
    AsUser(const AsUser&) = delete;
    AsUser& operator=(const AsUser&) = delete;
    bool taken = false;

  private:
    std::vector<gid_t> saved;
};

struct GroupCase {
    const char* name;
    uid_t file_owner;
    bool written_in_place;  // the same file afterwards, rather than a new one put in its place
};

void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class GroupSave : public ::testing::TestWithParam<GroupCase> {};

// A folder and a file of group "devs" that the group may write to, saved by "tester", whose own
// group is "tester" and who belongs to "devs" too. A new file of tester's would be tester:tester
// and the rest of the group would lose write access; the file keeps its owner and group.
TEST_P(GroupSave, KeepsTheOwnerAndGroupOfTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user of a group";
    QTemporaryDir dir;
    // The temporary folder's parents must let the user through.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0775), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), 0, devs), 0);
    const QString path = dir.filePath("shared.py");
    write_bytes(path, "old\n");
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), GetParam().file_owner, devs), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    const ino_t inode = stat_of(path).st_ino;
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.type("new");
    {
        AsUser as_tester(tester, tester_group, {tester_group, devs});
        if (!as_tester.taken) GTEST_SKIP() << "cannot take another file-system identity here";
        if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
            GTEST_SKIP() << "the user cannot reach " << dir.path().toStdString();
        f.app().save_file();
        f.finish_work();
    }
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(read_bytes(path), on_disk("old\nnew"));
    const struct stat after = stat_of(path);
    EXPECT_EQ(after.st_uid, GetParam().file_owner);
    EXPECT_EQ(after.st_gid, devs);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(after.st_ino == inode, GetParam().written_in_place);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"shared.py"});
}

INSTANTIATE_TEST_SUITE_P(
    Owners, GroupSave,
    ::testing::Values(
        // The user may not give a new file another owner: the file is written in place.
        GroupCase{"another_users_file", 0, true},
        // The user may give a new file a group of theirs: it replaces the old one whole.
        GroupCase{"the_users_own_file", tester, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveKeeps, BothNamesOfAHardLinkedFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.py");
    const QString other = dir.filePath("b.py");
    write_bytes(path, "old\n");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    EditorFixture f;
    f.app().open_file_by_path(path);
    f.finish_work();
    f.type("new");
    f.app().save_file();
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(read_bytes(path), on_disk("old\nnew"));
    EXPECT_EQ(read_bytes(other), on_disk("old\nnew"));
    EXPECT_EQ(stat_of(path).st_nlink, 2u);
    EXPECT_EQ(stat_of(path).st_ino, stat_of(other).st_ino);
}

TEST(SaveKeeps, ASymbolicLinkAndTheModeOfItsTarget) {
    QTemporaryDir dir;
    const QString target = dir.filePath("target.py");
    const QString link = dir.filePath("link.py");
    write_bytes(target, "old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0751), 0);
    ASSERT_EQ(::symlink("target.py", QFile::encodeName(link).constData()), 0);
    const ino_t inode = stat_of(target).st_ino;
    EditorFixture f;
    f.app().open_file_by_path(link);
    f.finish_work();
    f.type("new");
    f.app().save_file();
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(read_bytes(target), on_disk("old\nnew"));
    EXPECT_EQ(stat_of(target).st_mode & 07777, 0751u);
    // Replaced whole, as any file with one name is.
    EXPECT_NE(stat_of(target).st_ino, inode);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
}

enum class Action { open, save_as };

struct FailureCase {
    const char* name;
    Action action;
    // Makes the path that fails in `dir`; may set `as_user` to fail as an unprivileged user.
    std::function<QString(const QTemporaryDir& dir, bool& as_user)> make;
    const char* description;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class SystemFailure : public ::testing::TestWithParam<FailureCase> {};

// The common failures are described in the program's own words, never in the system's English.
TEST_P(SystemFailure, IsDescribedInRussian) {
    QTemporaryDir dir;
    bool as_user = false;
    const QString path = GetParam().make(dir, as_user);
    EditorFixture f;
    f.type("text");
    {
        std::optional<AsUser> user;
        if (as_user) {
            if (::geteuid() != 0 && ::access(QFile::encodeName(dir.path()).constData(), W_OK) == 0)
                GTEST_SKIP() << "the folder's rights do not hold for this user";
            if (::geteuid() == 0) {
                user.emplace(tester, tester_group, std::vector<gid_t>{tester_group});
                if (!user->taken) GTEST_SKIP() << "cannot take another file-system identity here";
            }
        }
        if (GetParam().action == Action::open) {
            f.app().open_file_by_path(path);
            f.finish_work();
        } else {
            f.prompts.save_paths = {path};
            f.app().save_file_as();
            f.finish_work();
        }
    }
    const QString box = GetParam().action == Action::open ? "Ошибка|Не удалось открыть файл:\n"
                                                          : "Ошибка|Не удалось сохранить файл:\n";
    ASSERT_EQ(f.prompts.errors.size(), 1);
    EXPECT_EQ(f.prompts.errors[0], box + QString::fromUtf8(GetParam().description));
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    EXPECT_EQ(f.area().text(), "text");
}

QString long_name(const QTemporaryDir& dir, bool&) {
    return dir.filePath(QString(257, 'x') + ".py");
}

QString under_a_file(const QTemporaryDir& dir, bool&) {
    write_bytes(dir.filePath("file.txt"), "x");
    return dir.filePath("file.txt/x.py");
}

QString unreadable(const QTemporaryDir& dir, bool& as_user) {
    const QString path = dir.filePath("secret.py");
    write_bytes(path, "x");
    ::chmod(QFile::encodeName(path).constData(), 0600);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    as_user = true;
    return path;
}

QString in_a_closed_folder(const QTemporaryDir& dir, bool& as_user) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    as_user = true;
    return dir.filePath("new.py");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SystemFailure,
    ::testing::Values(
        FailureCase{"open_a_name_too_long", Action::open, long_name,
                    "слишком длинное имя файла или путь"},
        FailureCase{"save_a_name_too_long", Action::save_as, long_name,
                    "слишком длинное имя файла или путь"},
        FailureCase{"open_under_a_file", Action::open, under_a_file, "часть пути — не папка"},
        FailureCase{"save_under_a_file", Action::save_as, under_a_file, "часть пути — не папка"},
        FailureCase{"open_without_rights", Action::open, unreadable, "доступ запрещён"},
        FailureCase{"save_into_a_folder_without_rights", Action::save_as, in_a_closed_folder,
                    "доступ запрещён"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
