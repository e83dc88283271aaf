#include "editor/clipboard_text.h"

#include <QString>

namespace {
const QString plain = QStringLiteral("text/plain");
const QString plain_utf8 = QStringLiteral("text/plain;charset=utf-8");
}  // namespace

// Qt's xcb clipboard offers text/plain as UTF8_STRING, STRING and TEXT, and asks for either name.
QStringList ClipboardText::formats() const {
    return {plain};
}

bool ClipboardText::hasFormat(const QString& mime_type) const {
    return mime_type == plain || mime_type == plain_utf8;
}

QVariant ClipboardText::retrieveData(const QString& mime_type, QMetaType type) const {
    if (!hasFormat(mime_type)) return {};
    if (type.id() == QMetaType::QString) return QString::fromUtf8(bytes);
    // Shared, not copied.
    return bytes;
}
