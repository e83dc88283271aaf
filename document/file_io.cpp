#include "document/file_io.h"

#include "document/system_error.h"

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

QString system_failure() {
    return system_error::describe(system_error::last());
}

std::optional<QString> refusal(const file_names::Facts& facts, qint64 max_bytes) {
    if (!facts.exists) return std::nullopt;
    if (facts.folder) return folder_not_file();
    if (!facts.regular) return not_a_regular_file();
    if (facts.size > max_bytes) return too_large(max_bytes);
    return std::nullopt;
}

}  // namespace file_io
