// Dropping a file whose name is bytes that are no character: Windows names files in UTF-16, where
// every name is text, so this has no Windows form.
#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <fstream>

#include "editor/scintilla.h"
#include "support/drops.h"
#include "support/fixture.h"

// A file manager names a file whose name is Latin-1 bytes by those bytes, percent-encoded: it
// opens by that name, not by one with U+FFFD in it.
TEST(FileDrops, ANameThatIsNotUtf8OpensByItsBytes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const std::string real = (folder + "/caf\xe9.py").toStdString();
    std::ofstream(real, std::ios::binary) << "z = 3\n";
    EditorFixture f;
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + folder.toPercentEncoding("/") + "/caf%E9.py\r\n");
    EXPECT_TRUE(drop_on(f.area().viewport(), &data));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return f.app().current_file || !f.prompts.errors.isEmpty(); }));
    f.finish_work();
    EXPECT_TRUE(f.prompts.errors.isEmpty()) << f.prompts.errors.join("\n").toStdString();
    EXPECT_EQ(f.window().windowTitle(), QStringLiteral("Skerrin - caf\uFFFD.py"));
    EXPECT_EQ(f.area().text(), "z = 3\n");
    // QTemporaryDir lists the folder through Qt, which skips the name, and could not remove it.
    std::remove(real.c_str());
}
