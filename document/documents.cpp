// New, open, save, save as, the title and the exit guard.
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSaveFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

#include "app/skerrin.h"
#include "document/file_format.h"
#include "document/file_io.h"
#include "document/save_stream.h"
#include "editor/scintilla.h"

namespace {

const QString error_title = QStringLiteral("Ошибка");
const QString load_failed = QStringLiteral("Не удалось открыть файл:\n");
const QString save_failed = QStringLiteral("Не удалось сохранить файл:\n");

// Room left in the buffers after a load. The component grows its text and style buffers only
// when their gap is used up, by copying both into fresh memory: inserted whole into an empty
// buffer, a document gets a gap of 8 bytes, and the 8th key typed after opening 100 MB copied
// 200 MB (0.2 s frozen, peak memory from 4.2 to 5.4 times the file). Made while the buffers are
// empty, the room costs no copy; a sixteenth (6 MB on 100 MB) outlasts any typing, and more
// than 1 MB (a million typed characters) only adds to the peak: 64 MB on 1 GB.
Pos edit_room(std::size_t length) {
    return static_cast<Pos>(std::min<std::size_t>(length / 16, std::size_t(1) << 20) + 4096);
}

// Files are read in blocks of this size: no whole copy of a file ever stands beside the
// document, and each block stays in the processor's caches while it is checked and inserted.
constexpr qint64 load_block = 1 << 20;

char* volatile allocation_probe = nullptr;

// Marks a long open or save as under way for as long as it lasts, with no stop asked for yet;
// a close request meanwhile asks it to stop.
struct BusyWhile {
    bool& busy;
    BusyWhile(bool& b, bool& stop_requested) : busy(b) {
        busy = true;
        stop_requested = false;
    }
    ~BusyWhile() { busy = false; }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;
};

QString changed_while_read() {
    return QStringLiteral("файл изменился, пока его читали");
}

// Opens `path` for reading, refusing what file_io::refusal refuses.
bool open_for_reading(const QString& path, QFile& file, QString& error) {
    if (const auto refused = file_io::refusal(QFileInfo(path), TextArea::max_length)) {
        error = *refused;
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file_io::device_error(file);
        return false;
    }
    // Asked of the open descriptor, this catches a path that changed into a device after the
    // check above.
    if (file.isSequential()) {
        error = file_io::not_a_regular_file();
        return false;
    }
    return true;
}

// Reads up to `room` bytes at `into`; -1 on a read error.
qint64 read_block(QFile& file, char* into, qint64 room, QString& error) {
    qint64 filled = 0;
    while (filled < room) {
        const qint64 got = file.read(into + filled, room - filled);
        if (got < 0) {
            error = file_io::device_error(file);
            return -1;
        }
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

// The progress of one open or save, reported to the hooks when it is expected to be long.
class ProgressReport {
  public:
    // `long_work`: expected to take more than about a second; only then is it shown, so that
    // short work shows nothing that flashes.
    // `what` names the work: "Открывается" or "Сохраняется".
    ProgressReport(Prompts& p, const QString& what, const QString& path, qint64 work,
                   bool long_work, const bool& stop, std::chrono::milliseconds interval)
        : prompts(p), total(std::max<qint64>(work, 1)), stop(stop), interval(interval) {
        shown =
            long_work && prompts.progress_start && prompts.progress_step && prompts.progress_end;
        if (shown)
            prompts.progress_start(
                what + QStringLiteral(" файл «") +
                QString::fromStdString(file_format::base_name(path.toStdString())) +
                QStringLiteral("»"));
    }
    ~ProgressReport() {
        if (shown) prompts.progress_end();
    }
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;
    // False when the work is to stop here (only asked where it can stop). The dialog hears of
    // it once an `interval`: each time the windows repaint, which at every block made the open
    // of 1 GB take 9.5 s instead of 6.
    bool step(qint64 done, bool cancellable) {
        if (shown && (!stepped || clock::now() - last_step >= interval)) {
            stepped = true;
            last_step = clock::now();
            go_on = prompts.progress_step(int(std::min<qint64>(done, total) * 1000 / total),
                                          cancellable);
        }
        return !cancellable || (go_on && !stop);
    }

  private:
    using clock = std::chrono::steady_clock;
    Prompts& prompts;
    qint64 total;
    const bool& stop;
    bool shown = false;
    bool stepped = false;
    bool go_on = true;
    std::chrono::milliseconds interval;
    clock::time_point last_step;
};

// What the first pass learns of a file: that it is UTF-8 throughout, its length once its line
// breaks are LF, and a digest of its bytes to know the second pass reads the same file.
struct FileSurvey {
    qint64 raw = 0;
    qint64 text = 0;
    bool has_cr = false;  // without one, the text is the file's bytes as they are
    text_digest::Digest bytes;
};

bool survey(QFile& file, FileSurvey& out, QString& error, ProgressReport& progress,
            bool& cancelled) {
    std::string block;
    std::size_t carry = 0;  // the start of a character cut by the previous block's end
    bool cr_before = false;
    qint64 crlf = 0;
    text_digest::Builder digest;
    for (;;) {
        block.resize(carry + static_cast<std::size_t>(load_block));
        const qint64 got = read_block(file, block.data() + carry, load_block, error);
        if (got < 0) return false;
        // NOLINTNEXTLINE(misc-redundant-expression): both ends of a read, spelled out
        const bool last = got == 0 || got < load_block;
        const std::string_view piece(block.data(), carry + static_cast<std::size_t>(got));
        digest.add(piece.substr(carry));
        std::size_t judged = 0;
        if (const auto bad = file_format::find_utf8_error_in_piece(
                piece, static_cast<std::size_t>(out.raw), last, judged)) {
            error = QString::fromStdString(bad->description);
            return false;
        }
        if (cr_before && judged > 0 && piece[0] == '\n') ++crlf;
        // Most files hold no CR at all: memchr finds that at memory speed.
        for (const char* at = piece.data();
             (at = static_cast<const char*>(std::memchr(at, '\r', judged - (at - piece.data()))));
             ++at) {
            out.has_cr = true;
            if (std::size_t(at - piece.data()) + 1 < judged && at[1] == '\n') ++crlf;
        }
        if (judged > 0) cr_before = piece[judged - 1] == '\r';
        out.raw += static_cast<qint64>(judged);
        if (out.raw > TextArea::max_length) {
            error = file_io::too_large(TextArea::max_length);
            return false;
        }
        carry = piece.size() - judged;
        std::memmove(block.data(), block.data() + judged, carry);
        if (last) break;
        if (!progress.step(out.raw, true)) {
            cancelled = true;
            return false;
        }
    }
    out.text = out.raw - crlf;
    out.bytes = digest.result();
    return true;
}

// A copy of the text of `area`. Throws std::bad_alloc when there is no memory for it.
QByteArray copy_of(const TextArea& area) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(area.length()));
    area.for_each_piece([&](std::string_view piece) {
        out.append(piece.data(), static_cast<qsizetype>(piece.size()));
    });
    return out;
}

}  // namespace

void Skerrin::set_title_for(const QString& path) {
    root->setWindowTitle(QStringLiteral("Skerrin - ") +
                         QString::fromStdString(file_format::base_name(path.toStdString())));
}

void Skerrin::new_file() {
    text_area->clear_all();
    current_file.reset();
    last_saved_content = text_digest::of({});
    text_area->set_save_point();
    save_point_digest = last_saved_content;
    root->setWindowTitle(QStringLiteral("Skerrin - Новый файл"));
    update_line_numbers();
    update_status_bar();
}

void Skerrin::open_file() {
    if (const auto path = prompts.open_path()) open_file_by_path(*path);
}

bool Skerrin::load_file(const QString& path, QString& error) {
    QFile file;
    if (!open_for_reading(path, file, error)) return false;
    // The whole file is checked first, so that a fault found anywhere leaves the document as it
    // was, and the buffer gets its room before the first byte goes in.
    const BusyWhile busy_while(busy, stop_requested);
    // The survey and the insertion each count once the file's size.
    ProgressReport progress(prompts, QStringLiteral("Открывается"), path, 2 * file.size(),
                            file.size() > open_bytes_per_second, stop_requested, progress_interval);
    FileSurvey surveyed;
    bool cancelled = false;
    if (!survey(file, surveyed, error, progress, cancelled)) {
        if (cancelled) error.clear();
        return false;
    }
    if (!file.seek(0)) {
        error = file_io::device_error(file);
        return false;
    }
    // The component cannot be used safely after a failed allocation, so the memory the load
    // will take (the buffer with its room, and the undo record of the inserted text) is asked
    // for first, and given back at once: untouched, it costs no time.
    try {
        const auto buffer = std::make_unique_for_overwrite<char[]>(
            std::size_t(surveyed.text + edit_room(std::size_t(surveyed.text))));
        const auto undo_record = std::make_unique_for_overwrite<char[]>(std::size_t(surveyed.text));
        // Seen by no one, the two would be optimised away.
        allocation_probe = buffer.get();
        allocation_probe = undo_record.get();
    } catch (const std::bad_alloc&) {
        error = file_io::out_of_memory_loading();
        return false;
    }
    TextArea& area = *text_area;
    // The removal and the insertion undo as one step of their own: the component would otherwise
    // merge text typed at the end of the loaded text into the load, and one undo would take
    // back both.
    area.begin_undo_group();
    area.clear_all();
    // The room must exceed what is inserted, as the component regrows a gap no larger than the
    // insertion. A failed allocation in here is not caught: the component's buffer counts its
    // new room before allocating it, so it is not safe to go on using after one.
    if (surveyed.text > 0) area.reserve(surveyed.text + edit_room(std::size_t(surveyed.text)));
    // Up to three bytes of a character cut by a block's end wait for the next block.
    std::string block(static_cast<std::size_t>(load_block) + 4, '\0');
    std::size_t carry = 0;
    text_digest::Builder bytes, text;
    bool lf_to_skip = false;  // a CR ended the previous block; the LF after it goes with it
    qint64 read = 0;
    bool ok = true;
    for (;;) {
        const qint64 got = read_block(file, block.data() + carry, load_block, error);
        if (got < 0) {
            ok = false;
            break;
        }
        read += got;
        bytes.add({block.data() + carry, std::size_t(got)});
        const bool last = got < load_block;
        const std::size_t size = carry + std::size_t(got);
        // Whole characters only go in: the running totals judge each inserted character against
        // the one before it, and half a space of two or three bytes is no space.
        const std::size_t whole =
            last ? size : file_format::whole_characters_end({block.data(), size});
        if (whole > 0) {
            const std::size_t skip = lf_to_skip && block[0] == '\n' ? 1 : 0;
            lf_to_skip = block[whole - 1] == '\r';
            const std::size_t n = surveyed.has_cr ? file_format::normalise_line_breaks(
                                                        block.data() + skip, whole - skip)
                                                  : whole - skip;
            const std::string_view piece(block.data() + skip, n);
            if (!piece.empty()) area.add_text(piece);
            if (surveyed.has_cr) text.add(piece);
        }
        carry = size - whole;
        std::memmove(block.data(), block.data() + whole, carry);
        if (last) break;
        // No stop once the document is being replaced: taken back, the load would leave a step
        // to redo that was not there before.
        progress.step(surveyed.raw + read, false);
    }
    area.end_undo_group();
    if (ok && (read != surveyed.raw || bytes.result() != surveyed.bytes)) {
        error = changed_while_read();
        ok = false;
    }
    if (!ok) {
        // Only a file changed or failing between the two passes comes here.
        area.undo();
        return false;
    }
    area.set_first_visible_line(0);
    last_saved_content = surveyed.has_cr ? text.result() : surveyed.bytes;
    area.set_save_point();
    save_point_digest = last_saved_content;
    return true;
}

void Skerrin::after_long_work() {
    if (!close_requested) return;
    close_requested = false;
    confirm_exit();
}

void Skerrin::open_file_by_path(const QString& file_path) {
    QString error;
    if (!load_file(file_path, error)) {
        if (!error.isEmpty()) prompts.error_box(error_title, load_failed + error);
        after_long_work();
        return;
    }
    current_file = file_path;
    set_title_for(file_path);
    apply_highlighting();
    update_line_numbers();
    update_status_bar();
    after_long_work();
}

QByteArray Skerrin::document_text() const {
    return copy_of(*text_area);
}

bool Skerrin::document_equals(const QByteArray& text) const {
    if (text_area->length() != text.size()) return false;
    bool equal = true;
    qsizetype offset = 0;
    text_area->for_each_piece([&](std::string_view piece) {
        if (equal && std::memcmp(piece.data(), text.constData() + offset, piece.size()) != 0)
            equal = false;
        offset += static_cast<qsizetype>(piece.size());
    });
    return equal;
}

text_digest::Digest Skerrin::document_digest() const {
    text_digest::Builder digest;
    text_area->for_each_piece([&](std::string_view piece) { digest.add(piece); });
    return digest.result();
}

bool Skerrin::document_is_saved() const {
    if (text_area->at_save_point() && save_point_digest == last_saved_content) return true;
    return text_area->length() == last_saved_content.length &&
           document_digest() == last_saved_content;
}

bool Skerrin::write_file(const QString& path, QString& error, text_digest::Digest& written) {
    // The old file is replaced only once every byte of the new one is written and flushed, so a
    // failure leaves it as it was. Where no file can be made beside it (a folder the user may not
    // write to, holding a file the user may), it is written in place instead, as a plain write
    // would; a failure part-way then leaves it partly written.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    try {
        if (!file.open(QIODevice::WriteOnly)) {
            error = file_io::device_error(file);
            return false;
        }
        const std::string_view separator = file_format::platform_line_separator();
        std::string scratch;
        bool ok = true;
        text_digest::Builder digest;
        const BusyWhile busy_while(busy, stop_requested);
        // A stop leaves the old file as it was only while a new one is written beside it: a
        // folder the user may write to. In place, the work goes to its end.
        const bool stoppable = QFileInfo(QFileInfo(path).absolutePath()).isWritable();
        ProgressReport progress(prompts, QStringLiteral("Сохраняется"), path, text_area->length(),
                                text_area->length() > save_bytes_per_second, stop_requested,
                                progress_interval);
        qint64 done = 0, reported = 0;
        bool cancelled = false;
        text_area->for_each_piece([&](std::string_view piece) {
            digest.add(piece);
            ok = ok && save_stream::stream_with_separator(
                           piece, separator, scratch, [&](std::string_view block) {
                               if (!write_bytes(file, block.data(), qint64(block.size())))
                                   return false;
                               done += qint64(block.size());
                               if (done - reported >= load_block) {
                                   reported = done;
                                   if (!progress.step(done, stoppable)) {
                                       cancelled = true;
                                       return false;
                                   }
                               }
                               return true;
                           });
        });
        if (!ok) {
            error = cancelled ? QString() : file_io::device_error(file);
            file.cancelWriting();
            return false;
        }
        if (!file.commit()) {
            error = file_io::device_error(file);
            return false;
        }
        written = digest.result();
    } catch (const std::bad_alloc&) {
        if (file.isOpen()) file.cancelWriting();
        error = file_io::out_of_memory_saving();
        return false;
    }
    return true;
}

void Skerrin::save_file() {
    if (!current_file || current_file->isEmpty()) {
        save_file_as();
        return;
    }
    QString error;
    text_digest::Digest written;
    if (!write_file(*current_file, error, written)) {
        if (!error.isEmpty()) prompts.error_box(error_title, save_failed + error);
        after_long_work();
        return;
    }
    last_saved_content = written;
    text_area->set_save_point();
    save_point_digest = written;
    after_long_work();
}

void Skerrin::save_file_as() {
    const auto path = prompts.save_path();
    if (!path) return;
    QString error;
    text_digest::Digest written;
    if (!write_file(*path, error, written)) {
        if (!error.isEmpty()) prompts.error_box(error_title, save_failed + error);
        after_long_work();
        return;
    }
    current_file = *path;
    set_title_for(*path);
    last_saved_content = written;
    text_area->set_save_point();
    save_point_digest = written;
    after_long_work();
}

void Skerrin::confirm_exit() {
    if (busy) {
        // A close request while a file is read or written: the work stops where it can, and
        // the guard runs when it has ended.
        stop_requested = true;
        close_requested = true;
        return;
    }
    if (document_is_saved()) {
        close_window();
        return;
    }
    switch (prompts.yes_no_cancel(QStringLiteral("Выход из Skerrin"),
                                  QStringLiteral("Вы хотите сохранить изменения в файле?"))) {
        case Prompts::Answer::yes:
            save_file();
            if (document_is_saved()) close_window();
            break;
        case Prompts::Answer::no:
            close_window();
            break;
        case Prompts::Answer::cancel:
            break;
    }
}
