// A file's bytes, written and read whole, for tests that put a document on disk and look at what
// a save left there.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "core/document/file_format.h"

// The whole of the file at `path`, or "<missing>" when it cannot be opened.
inline std::string read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll().toStdString();
}

// Makes the file at `path` hold exactly `bytes`; a file that cannot be written fails the test.
inline void write_bytes(const QString& path, std::string_view bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()))
        << path.toStdString();
}

// What a save of the document text `text` puts on disk: each LF as the platform's line separator
// (CR LF on Windows).
inline std::string on_disk(std::string_view text) {
    std::string out;
    file_format::append_with_separator(out, text, file_format::platform_line_separator());
    return out;
}
