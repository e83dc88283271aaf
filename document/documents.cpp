// New, open, save, save as, the title and the exit guard.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "app/skerrin.h"
#include "core/document/file_format.h"
#include "core/document/load_stream.h"
#include "core/document/save_stream.h"
#include "core/editor/text_stats.h"
#include "document/document_history.h"
#include "document/file_io.h"
#include "document/save_target.h"
#include "document/system_error.h"
#include "editor/change_tracker.h"
#include "editor/scintilla.h"

namespace {

QString changed_while_read() {
    return QStringLiteral("файл изменился, пока его читали");
}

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

constexpr qint64 load_block = qint64(load_stream::block_bytes);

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

// Opens `path` for reading, refusing what file_io::refusal refuses.
bool open_for_reading(const QString& path, QFile& file, QString& error) {
    if (const auto refused = file_io::refusal(QFileInfo(path), TextArea::max_length)) {
        error = *refused;
        return false;
    }
    file.setFileName(path);
    system_error::clear();
    if (!file.open(QIODevice::ReadOnly)) {
        error = file_io::system_failure();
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
        system_error::clear();
        const qint64 got = file.read(into + filled, room - filled);
        if (got < 0) {
            error = file_io::system_failure();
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

}  // namespace

void Skerrin::set_title_for(const QString& path) {
    root->setWindowTitle(QStringLiteral("Skerrin - ") +
                         QString::fromStdString(file_format::base_name(path.toStdString())));
}

void Skerrin::new_file() {
    // A document of its own: the text shown before stays, untouched, as the step before, and
    // nothing is copied, so this takes no time whatever the size of the text. An empty document
    // stays as it is: emptying it would change nothing, and make no step.
    last_saved_content = text_digest::of({});
    if (text_area->length() > 0)
        history->push(text_area->create_document(), {{}, {}, last_saved_content});
    text_area->set_save_point();
    save_point_digest = last_saved_content;
    current_file.reset();
    root->setWindowTitle(QStringLiteral("Skerrin - Новый файл"));
    update_line_numbers();
    update_status_bar();
}

void Skerrin::open_file() {
    if (const auto path = prompts.open_path()) open_file_by_path(*path);
}

namespace {

// The reading, checking and filling of a load, done on a worker thread of its own while the
// event thread shows the progress: the component's zeroing of the buffer alone (0.3-0.4 s for
// 1 GB) held the window still. The two go in step, one block at a time: the worker waits at the
// end of each block until the event thread has heard of it, so that "Отмена" stops the work at
// the block it came in, or the next, as when both ran on one thread.
class LoadWork {
  public:
    LoadWork(QFile& file, qint64 file_size, TextArea::Loader& loader)
        : file(file), file_size(file_size), loader(loader) {}

    // On the worker.
    void run() {
        const qint64 capacity = file_size + edit_room(std::size_t(file_size));
        // The component cannot be used safely after a failed allocation, so the memory the
        // document will take is asked for first and given back at once (untouched, it costs no
        // time).
        try {
            const auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(capacity));
            // Seen by no one, it would be optimised away.
            allocation_probe = buffer.get();
        } catch (const std::bad_alloc&) {
            no_memory = true;
            return finish(load_stream::Outcome::stopped);
        }
        // The room must exceed what is typed later, as the component regrows a gap no larger
        // than the insertion; CR LF read as LF leaves more room still.
        if (!loader.start(capacity)) {
            no_memory = true;
            return finish(load_stream::Outcome::stopped);
        }
        if (!block_done()) return finish(load_stream::Outcome::stopped);
        const load_stream::Result result = load_stream::read_text(
            [&](char* into, std::size_t room) -> std::int64_t {
                const qint64 got = read_block(file, into, qint64(room), error);
                if (got > 0) read += got;
                if (read > file_size) {
                    error = changed_while_read();
                    return -1;
                }
                return got;
            },
            [&](std::string_view text) {
                if (text_length + qint64(text.size()) > TextArea::max_length) {
                    too_large = true;
                    return false;
                }
                // Whole characters only go in, so the counts judge each character against the
                // one before it.
                if (!loader.add(text)) {
                    no_memory = true;
                    return false;
                }
                digest.add(text);
                counter.add(text);
                text_length += qint64(text.size());
                return block_done();
            },
            std::size_t(load_block));
        if (result.error) error = QString::fromStdString(result.error->description);
        finish(result.outcome);
    }

    enum class Waited { working, finished, abandoned };
    // On the event thread: waits for the next block, or the end, asking `go_on` at each block
    // and at least every 20 ms meanwhile. Once it has said to stop, the work is abandoned: the
    // worker stops at the end of its block, or of the zeroing of the buffer, which takes up to
    // half a second, and gives back what it made by itself.
    template <class GoOn>
    Waited wait(const GoOn& go_on) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(20),
                         [&] { return state != State::working; });
        if (state == State::finished) return Waited::finished;
        if (stop) {
            abandoned = true;
            if (state == State::block) state = State::working;
            changed.notify_all();
            return Waited::abandoned;
        }
        const bool at_block = state == State::block;
        lock.unlock();
        const bool keep_on = go_on(read.load());
        lock.lock();
        if (!keep_on) stop = true;
        if (at_block && state == State::block) state = State::working;
        changed.notify_all();
        return Waited::working;
    }

    // Read once the worker has finished.
    load_stream::Outcome outcome = load_stream::Outcome::done;
    QString error;
    bool too_large = false, no_memory = false;
    text_digest::Builder digest;
    text_stats::PieceCounter counter;
    qint64 text_length = 0;
    std::atomic<qint64> read{0};

  private:
    enum class State { working, block, finished };
    // Tells of a block and waits until the event thread has heard of it; false to stop.
    bool block_done() {
        std::unique_lock lock(mutex);
        if (stop) return false;
        state = State::block;
        changed.notify_all();
        changed.wait(lock, [&] { return state != State::block; });
        return !stop;
    }
    void finish(load_stream::Outcome result) {
        std::lock_guard lock(mutex);
        outcome = result;
        state = State::finished;
        left_alone = abandoned;
        changed.notify_all();
    }

    QFile& file;
    qint64 file_size;
    TextArea::Loader& loader;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::working;
    bool stop = false;
    bool abandoned = false;

  public:
    // Whether the event thread had abandoned the work when it finished (worker only).
    bool left_alone = false;
};

}  // namespace

bool Skerrin::load_file(const QString& path, QString& error) {
    // What the worker uses lives as long as it runs, which may be past the end of this call.
    struct Job {
        QFile file;
        std::unique_ptr<TextArea::Loader> loader;
        std::unique_ptr<LoadWork> work;
    };
    const auto job = std::make_shared<Job>();
    QFile& file = job->file;
    if (!open_for_reading(path, file, error)) return false;
    const BusyWhile busy_while(busy, stop_requested);
    const qint64 file_size = file.size();
    // A file that another program writes meanwhile would load as a mix of its old and new text:
    // its size and time of change are asked again once it has been read.
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    ProgressReport progress(prompts, QStringLiteral("Открывается"), path, file_size,
                            file_size > open_bytes_per_second, stop_requested, progress_interval);
    // The file fills a document of its own, which is shown only once all of it has been read
    // and checked: a fault, a failed read, a lack of memory or a cancel leaves the document shown
    // and the whole history, its steps to redo included, exactly as they were. The file is read
    // once only; read again to be shown, it could have changed since it was checked.
    job->loader = text_area->create_loader();
    job->work = std::make_unique<LoadWork>(file, file_size, *job->loader);
    std::future<void> worker = std::async(std::launch::async, [job] {
        job->work->run();
        if (job->work->left_alone) job->loader->release_here();
    });
    for (;;) {
        const LoadWork::Waited waited =
            job->work->wait([&](qint64 read) { return progress.step(read, true); });
        if (waited == LoadWork::Waited::working) continue;
        if (waited == LoadWork::Waited::abandoned) {
            // Stopped by "Отмена" or a close request: the dialog goes at once, the worker
            // finishes by itself.
            text_area->outlive(std::move(worker));
            return false;
        }
        break;
    }
    worker.get();
    LoadWork& work = *job->work;
    std::unique_ptr<TextArea::Loader>& loader = job->loader;
    switch (work.outcome) {
        case load_stream::Outcome::done:
            if (work.read != file_size || file.size() != file_size ||
                file.fileTime(QFileDevice::FileModificationTime) != modified) {
                error = changed_while_read();
                return false;
            }
            break;
        case load_stream::Outcome::read_failed:
        case load_stream::Outcome::invalid:
            error = work.error;
            return false;
        case load_stream::Outcome::stopped:
            error = work.too_large   ? file_io::too_large(TextArea::max_length)
                    : work.no_memory ? file_io::out_of_memory_loading()
                                     : QString();
            return false;
    }
    last_saved_content = work.digest.result();
    if (work.text_length > 0 || text_area->length() > 0) {
        const text_stats::Counts counts = work.counter.finish();
        history->push(loader->finish(),
                      {{counts.characters, counts.word_starts}, {}, last_saved_content});
    } else {
        loader.reset();  // an empty file over an empty document: no step, as nothing changes
    }
    text_area->set_save_point();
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
    const save_target::Target target = save_target::examine(path);
    if (target.is_folder) {
        error = file_io::folder_not_file();
        return false;
    }
    if (target.error != 0) {
        error = system_error::describe(target.error);
        return false;
    }
    // A save changes the content only. The old file is replaced only once every byte of the new
    // one is written and flushed, so a failure leaves it as it was; the new file gets the old
    // one's owner, group and mode first. The file is written in place instead, as a plain write
    // would, where a new file could not keep what the old one had: no file can be made beside it
    // (a folder the user may not write to, holding a file the user may), it has other names
    // (hard links, which a new file would part from it), or the user may not give a new file
    // its owner and group (a file of another user that the user's group may write to). A failure
    // part-way then leaves the file partly written.
    bool in_place = target.in_place;
    std::unique_ptr<QSaveFile> replacing;
    if (!in_place) {
        replacing = std::make_unique<QSaveFile>(path);
        replacing->setDirectWriteFallback(false);
        system_error::clear();
        if (!replacing->open(QIODevice::WriteOnly)) {
            const long code = system_error::last();
            replacing.reset();
            if (!target.exists || !save_target::lacks_rights(code)) {
                error = system_error::describe(code);
                return false;
            }
            in_place = true;
        } else if (target.exists && !save_target::adopt(*replacing, target)) {
            replacing->cancelWriting();
            replacing.reset();
            in_place = true;
        }
    }
    std::unique_ptr<QFile> plain;
    if (in_place) {
        plain = std::make_unique<QFile>(path);
        system_error::clear();
        if (!plain->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = file_io::system_failure();
            return false;
        }
    }
    QFileDevice& file = replacing ? static_cast<QFileDevice&>(*replacing) : *plain;
    try {
        const std::string_view separator = file_format::platform_line_separator();
        std::string scratch;
        bool ok = true;
        text_digest::Builder digest;
        const BusyWhile busy_while(busy, stop_requested);
        // A stop leaves the old file as it was only while a new one is written beside it. In
        // place, the work goes to its end.
        const bool stoppable = !in_place;
        ProgressReport progress(prompts, QStringLiteral("Сохраняется"), path, text_area->length(),
                                text_area->length() > save_bytes_per_second, stop_requested,
                                progress_interval);
        qint64 done = 0, reported = 0;
        bool cancelled = false;
        text_area->for_each_piece([&](std::string_view piece) {
            digest.add(piece);
            ok = ok && save_stream::stream_with_separator(
                           piece, separator, scratch, [&](std::string_view block) {
                               system_error::clear();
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
            error = cancelled ? QString() : file_io::system_failure();
            if (replacing) replacing->cancelWriting();
            return false;
        }
        system_error::clear();
        if (replacing) {
            if (!replacing->commit()) {
                error = file_io::system_failure();
                return false;
            }
        } else {
            const bool flushed = plain->flush();
            const long code = system_error::last();
            plain->close();
            if (!flushed || plain->error() != QFileDevice::NoError) {
                error = system_error::describe(code != 0 ? code : system_error::last());
                return false;
            }
        }
        written = digest.result();
    } catch (const std::bad_alloc&) {
        if (replacing) replacing->cancelWriting();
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
