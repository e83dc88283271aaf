// Names that are not UTF-8 and files of /proc and /sys, with real files: neither has a Windows
// form (Windows names files in UTF-16; it has no /proc or /sys).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "document/file_names.h"
#include "editor/scintilla.h"
#include "support/fixture.h"
#include "support/internals.h"
#include "support/native_names.h"

namespace {

// The names in the folder at `folder`, as the system gives them.
std::set<std::string> names_in(const QString& folder) {
    std::set<std::string> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.insert(entry->d_name);
    ::closedir(dir);
    return names;
}

// The whole of the file at `path`, a name of bytes, read the ordinary way.
std::string whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return in ? all.str() : "<missing>";
}

// Names of bytes that are no character: systems that name files by bytes have them (Windows
// names files in UTF-16, where every name is text). The test itself is in file_names_test.cpp.
const NameCase byte_name_cases[] = {
    {"latin1_e_acute", "caf\xe9.py", false},
    {"cp1251_word", "\xf4\xe0\xe9\xeb.txt", false},
    {"lone_continuation", "a\x80", false},
    {"lead_then_ascii",
     "\xd0"
     "a",
     false},
    {"truncated_at_end", "name\xe2\x82", false},
    {"overlong_slash",
     "x\xc0\xaf"
     "y",
     false},
    {"encoded_surrogate", "\xed\xa0\x80", false},
    {"above_u10ffff", "\xf4\x90\x80\x80", false},
    {"ff_fe", "\xff\xfe", false},
};

INSTANTIATE_TEST_SUITE_P(Bytes, NativeNames, ::testing::ValuesIn(byte_name_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file named "café.py" in Latin-1, given on the command line: it opens with its text and its
// name in the title, and Save and Save As write to that same name, with no other file made.
TEST(NameNotUtf8, OpensFromTheCommandLineAndSavesToTheSameName) {
    QTemporaryDir dir;
    const std::string bytes = "caf\xe9.py";
    const std::string real = QFile::encodeName(dir.path()).toStdString() + "/" + bytes;
    std::ofstream(real, std::ios::binary) << "print(1)\n";
    const QString path = dir.path() + "/" + file_names::from_native(bytes);

    EditorFixture f({path});
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(f.area().text(), "print(1)\n");
    EXPECT_EQ(f.window().windowTitle(), QStringLiteral("Skerrin - caf\uFFFD.py"));
    EXPECT_EQ(f.app().current_file, path);

    f.type("x");
    f.app().save_file();
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(whole(real), "print(1)\nx");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{bytes});
    EXPECT_TRUE(SkerrinInternals::document_is_saved(f.app()));

    // Save As to the name itself, as an open dialog that listed it would give it.
    f.type("y");
    f.prompts.save_paths = {path};
    f.app().save_file_as();
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(whole(real), "print(1)\nxy");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{bytes});
    EXPECT_EQ(f.window().windowTitle(), QStringLiteral("Skerrin - caf\uFFFD.py"));
    std::remove(real.c_str());
}

// The same name with a byte changed is another file: nothing there, nothing opens, no message.
TEST(NameNotUtf8, AMissingOneIsIgnoredAtStartUp) {
    QTemporaryDir dir;
    const std::string real = QFile::encodeName(dir.path()).toStdString() + "/caf\xe9.py";
    std::ofstream(real) << "x";
    EditorFixture f({dir.path() + "/" + file_names::from_native("caf\xe8.py")});
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty());
    EXPECT_EQ(f.window().windowTitle(), "Skerrin");
    EXPECT_EQ(f.area().text(), "");
    std::remove(real.c_str());
}

struct SystemFile {
    const char* name;
    const char* path;
    // Whether its content stays the same from one read to the next; else only its first line
    // is compared.
    bool stable;
};

void PrintTo(const SystemFile& c, std::ostream* os) {
    *os << c.path;
}

const SystemFile system_files[] = {
    {"proc_version", "/proc/version", true},
    {"proc_cpuinfo", "/proc/cpuinfo", false},
    {"proc_self_status", "/proc/self/status", false},
    {"proc_self_limits", "/proc/self/limits", true},
    {"sys_kernel_mm_thp", "/sys/kernel/mm/transparent_hugepage/enabled", true},
    {"sys_kernel_address_bits", "/sys/kernel/address_bits", true},
};

class SystemFiles : public ::testing::TestWithParam<SystemFile> {};

// procfs gives these a size of 0 and sysfs one of 4096 whatever they hold: they are read to
// their end like any file, and open with what a read of them gives.
TEST_P(SystemFiles, OpenWithTheirContent) {
    const SystemFile& c = GetParam();
    if (!QFile::exists(c.path)) GTEST_SKIP() << c.path << " is not on this system";
    EditorFixture f;
    f.app().open_file_by_path(c.path);
    f.finish_work();
    const std::string expected = whole(c.path);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    const std::string text = f.area().text();
    if (c.stable)
        EXPECT_EQ(text, expected);
    else
        EXPECT_EQ(text.substr(0, text.find('\n')), expected.substr(0, expected.find('\n')));
    EXPECT_EQ(f.app().current_file, QString::fromLatin1(c.path));
    EXPECT_TRUE(SkerrinInternals::document_is_saved(f.app()));
}

INSTANTIATE_TEST_SUITE_P(Files, SystemFiles, ::testing::ValuesIn(system_files),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
