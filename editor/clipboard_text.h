// Text this program put on the clipboard, held once as UTF-8 and turned into the form another
// program asks for only when it asks. X11 and Windows ask when that program pastes, not when
// this one copies, so a copy costs one copy of the bytes and no conversion.
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

class ClipboardText : public QMimeData {
  public:
    explicit ClipboardText(QByteArray utf8) : bytes(std::move(utf8)) {}
    // The text as it was copied; a paste in this program takes it from here.
    const QByteArray& utf8() const { return bytes; }
    QStringList formats() const override;
    bool hasFormat(const QString& mime_type) const override;

  protected:
    // Bytes for a request in bytes (Qt's xcb clipboard asks so, then hands them on as they are);
    // a string, made now, for one in text (Qt on Windows, which adds the CR of each line break).
    QVariant retrieveData(const QString& mime_type, QMetaType type) const override;

  private:
    QByteArray bytes;
};
