// Reading document files: what is refused before anything is read, the whole-file read and the
// decoding into the editor's text, each with the description the error box shows.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QFileDevice;
class QFileInfo;

namespace file_io {

// The program's own descriptions; those of the system (QFileDevice::errorString) are shown as
// the system gives them.
QString folder_not_file();
QString not_a_regular_file();
QString too_large(qint64 max_bytes);
QString out_of_memory_loading();
QString out_of_memory_saving();

// The system's description of the device's last failure, or the program's when it gives none.
QString device_error(const QFileDevice& device);

// Why the file at `info` is not to be read, found from what the file system says of it before
// it is opened: a folder, anything but a regular file (opening a pipe waits for a writer, a
// device may never end), or more than `max_bytes`. Nothing when it may be read, and nothing for
// a path where nothing exists: the open then names the system's reason.
std::optional<QString> refusal(const QFileInfo& info, qint64 max_bytes);

// Reads the whole regular file at `path` into `out`, refusing first what `refusal` refuses. A
// file that grows while it is read (or reports no size, as /proc does) is read to its end, up to
// `max_bytes`. On failure gives the reason in `error` and leaves `out` as it was.
bool read_whole_file(const QString& path, qint64 max_bytes, QByteArray& out, QString& error);

// Checks that `data` is UTF-8 throughout and turns its CR LF and lone CR into LF, in place.
bool decode_document(QByteArray& data, QString& error);

}  // namespace file_io
