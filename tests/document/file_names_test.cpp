// Names of the file system with real files: names of characters, which every system has.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "document/file_names.h"
#include "support/files.h"
#include "support/native_names.h"

// Every name comes back as the same bytes; one with bytes that are no character is marked so,
// shown with U+FFFD, and opened by its real name.
TEST_P(NativeNames, RoundTripAndOpenByTheRealName) {
    const NameCase& c = GetParam();
    const QString name = file_names::from_native(QByteArrayView(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(file_names::to_native(name).toStdString(), c.bytes);
    EXPECT_EQ(file_names::qt_reaches(name), c.reaches_qt);
    EXPECT_EQ(file_names::shown(name).contains(QChar::ReplacementCharacter), !c.reaches_qt);
    if (c.reaches_qt) {
        EXPECT_EQ(name, QString::fromUtf8(c.bytes));
    }

    QTemporaryDir dir;
    const QString path = dir.path() + "/" + name;
    // A name Qt reaches is made through Qt (on Windows a narrow name would go through the ANSI
    // code page); any other by its bytes, as the system names it.
    const std::string real = QFile::encodeName(dir.path()).toStdString() + "/" + c.bytes;
    if (c.reaches_qt)
        write_bytes(path, "text");
    else
        std::ofstream(real, std::ios::binary) << "text";
    const file_names::Facts facts = file_names::examine(path);
    EXPECT_TRUE(facts.exists);
    EXPECT_TRUE(facts.regular);
    EXPECT_EQ(facts.size, 4);
    QFile file;
    EXPECT_TRUE(file_names::open(file, path, QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "text");
    file.close();
    // QTemporaryDir lists the folder through Qt, which skips a name Qt does not reach, and could
    // not remove it.
    if (!c.reaches_qt) std::remove(real.c_str());
}

const NameCase name_cases[] = {
    {"ascii", "plain.py", true},
    {"cyrillic", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.py", true},
    {"four_byte_character", "\xf0\x9f\x98\x80.txt", true},
};

INSTANTIATE_TEST_SUITE_P(Names, NativeNames, ::testing::ValuesIn(name_cases),
                         [](const auto& info) { return std::string(info.param.name); });
