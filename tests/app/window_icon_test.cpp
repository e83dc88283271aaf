// The window icon: the working directory first, then beside the program, then the hicolor theme
// of the prefix the program is installed in.
#include "app/window_icon.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/files.h"

namespace {

enum class Content { none, ico, corrupt, directory };

struct IconCase {
    const char* name;
    Content working_dir;   // my_icon.ico in the working directory
    Content program_dir;   // my_icon.ico beside the program
    bool installed_theme;  // the PNGs under <program>/../share/icons/hicolor
    const char* expected;  // "ico", "theme" or "none"
};

// Creates the given state at path, whose parent directory must exist for the two file cases. The
// function returns void because ASSERT_TRUE leaves it with a bare return; that ends put() only,
// not the calling test.
void put(const QString& path, Content content) {
    switch (content) {
        case Content::none:
            break;
        case Content::ico:
            ASSERT_TRUE(QFile::copy(SKERRIN_SOURCE_DIR "/resources/my_icon.ico", path));
            break;
        case Content::corrupt:
            // The explicit length keeps the zero bytes, which would otherwise cut the string
            // short.
            write_bytes(path, std::string_view("\x00\x00\x01\x00\x05\x00 this is not an icon", 26));
            break;
        case Content::directory:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
    }
}

// The .ico holds 16, 32, 48 and 256 px; the theme adds 24, 64 and 128.
const char* kind_of(const QIcon& icon) {
    if (icon.isNull()) return "none";
    const QList<QSize> sizes = icon.availableSizes();
    // 24 and 128 px exist only in the theme, so together they identify it; the full set is 16, 24,
    // 32, 48, 64, 128 and 256, hence 7. "mixed" and "other" match no expected value, so an
    // incomplete or unknown set fails the test.
    if (sizes.contains(QSize(24, 24)) && sizes.contains(QSize(128, 128))) {
        return sizes.size() == 7 ? "theme" : "mixed";
    }
    return sizes.contains(QSize(48, 48)) ? "ico" : "other";
}

class WindowIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(WindowIcon, IsTakenFromTheFirstPlaceThatHasOne) {
    const IconCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    // The program sits in prefix/bin so that ../share from there leads to prefix/share, where the
    // theme is laid out below.
    ASSERT_TRUE(dir.mkpath("work") && dir.mkpath("prefix/bin"));
    const QString work = dir.filePath("work");
    const QString program = dir.filePath("prefix/bin");
    put(work + "/my_icon.ico", c.working_dir);
    put(program + "/my_icon.ico", c.program_dir);
    if (c.installed_theme) {
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QString apps =
                dir.filePath(QStringLiteral("prefix/share/icons/hicolor/%1x%1/apps").arg(size));
            ASSERT_TRUE(QDir().mkpath(apps));
            ASSERT_TRUE(QFile::copy(
                QStringLiteral(SKERRIN_SOURCE_DIR "/resources/icons/skerrin-%1.png").arg(size),
                apps + "/ru.skerrin.Skerrin.png"));
        }
    }
    // STREQ compares the characters; EXPECT_EQ on two const char* would compare addresses.
    EXPECT_STREQ(kind_of(find_window_icon(work, program)), c.expected);
}

// The "before_theme" rows put two usable icons in place to check the order. The "then_theme" rows
// spoil both my_icon.ico places, so the search must pass over an unreadable file or a directory
// instead of stopping there; "corrupt_only" has nothing to fall back on and ends with a null icon.
INSTANTIATE_TEST_SUITE_P(
    Places, WindowIcon,
    ::testing::Values(
        IconCase{"nowhere", Content::none, Content::none, false, "none"},
        IconCase{"working_dir", Content::ico, Content::none, false, "ico"},
        IconCase{"working_dir_before_theme", Content::ico, Content::none, true, "ico"},
        IconCase{"beside_program", Content::none, Content::ico, false, "ico"},
        IconCase{"beside_program_before_theme", Content::none, Content::ico, true, "ico"},
        IconCase{"installed_theme", Content::none, Content::none, true, "theme"},
        IconCase{"corrupt_then_theme", Content::corrupt, Content::corrupt, true, "theme"},
        IconCase{"directories_then_theme", Content::directory, Content::directory, true, "theme"},
        IconCase{"corrupt_only", Content::corrupt, Content::none, false, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
