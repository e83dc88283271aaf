#include "document/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <new>

#include "document/file_format.h"

namespace file_io {

QString folder_not_file() {
    return QStringLiteral("это папка, а не файл");
}
QString not_a_regular_file() {
    return QStringLiteral("это не обычный файл, а устройство, канал или сокет");
}
QString too_large(qint64 max_bytes) {
    // The limit is the component's, 2 GiB less a byte: "меньше 2 ГБ" says it without a figure
    // whose noun would need declining.
    const qint64 gib = (max_bytes + 1) >> 30;
    return QStringLiteral("файл слишком велик: редактировать можно только файлы меньше %1 ГБ")
        .arg(gib);
}
QString out_of_memory_loading() {
    return QStringLiteral("не хватает памяти, чтобы открыть файл");
}
QString out_of_memory_saving() {
    return QStringLiteral("не хватает памяти, чтобы сохранить файл");
}

QString device_error(const QFileDevice& device) {
    // With no error recorded, Qt's text is a placeholder of its own ("Unknown error").
    QString system = device.errorString();
    if (device.error() == QFileDevice::NoError || system.isEmpty())
        return QStringLiteral("неизвестная ошибка");
    return system;
}

std::optional<QString> refusal(const QFileInfo& info, qint64 max_bytes) {
    if (!info.exists()) return std::nullopt;
    if (info.isDir()) return folder_not_file();
    if (!info.isFile()) return not_a_regular_file();
    if (info.size() > max_bytes) return too_large(max_bytes);
    return std::nullopt;
}

namespace {

// Fills `data` from `file`, then reads on to the file's end; false on a read error.
bool read_all_of(QFile& file, qint64 max_bytes, QByteArray& data, QString& error) {
    qint64 filled = 0;
    while (filled < data.size()) {
        const qint64 got = file.read(data.data() + filled, data.size() - filled);
        if (got < 0) {
            error = device_error(file);
            return false;
        }
        if (got == 0) break;  // the file shrank while being read
        filled += got;
    }
    data.truncate(static_cast<qsizetype>(filled));
    char block[64 * 1024];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0) {
            error = device_error(file);
            return false;
        }
        if (got == 0) return true;
        if (data.size() + got > max_bytes) {
            error = too_large(max_bytes);
            return false;
        }
        data.append(block, static_cast<qsizetype>(got));
    }
}

}  // namespace

bool read_whole_file(const QString& path, qint64 max_bytes, QByteArray& out, QString& error) {
    const QFileInfo info(path);
    if (const auto refused = refusal(info, max_bytes)) {
        error = *refused;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = device_error(file);
        return false;
    }
    // Asked of the open descriptor, this catches a path that changed into a device after the
    // check above.
    if (file.isSequential()) {
        error = not_a_regular_file();
        return false;
    }
    if (file.size() > max_bytes) {  // it grew since it was looked at
        error = too_large(max_bytes);
        return false;
    }
    try {
        QByteArray data(static_cast<qsizetype>(file.size()), Qt::Uninitialized);
        if (!read_all_of(file, max_bytes, data, error)) return false;
        out = std::move(data);
    } catch (const std::bad_alloc&) {
        error = out_of_memory_loading();
        return false;
    }
    return true;
}

bool decode_document(QByteArray& data, QString& error) {
    if (const auto bad =
            file_format::find_utf8_error({data.constData(), std::size_t(data.size())})) {
        error = QString::fromStdString(bad->description);
        return false;
    }
    data.truncate(static_cast<qsizetype>(
        file_format::normalise_line_breaks(data.data(), static_cast<std::size_t>(data.size()))));
    return true;
}

}  // namespace file_io
