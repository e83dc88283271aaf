// New, open, save, save as, the title and the exit guard.
#include "document/documents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/document/file_format.h"
#include "core/document/load_stream.h"
#include "core/document/save_stream.h"
#include "core/editor/longest_line.h"
#include "core/editor/text_stats.h"
#include "core/side_task.h"
#include "document/document_history.h"
#include "document/file_io.h"
#include "document/file_names.h"
#include "document/save_target.h"
#include "document/system_error.h"
#include "editor/change_tracker.h"
#include "editor/line_layout.h"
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

// Opens `path` for reading, refusing what file_io::refusal refuses.
bool open_for_reading(const QString& path, QFile& file, QString& error) {
    if (const auto refused = file_io::refusal(file_names::examine(path), TextArea::max_length)) {
        error = *refused;
        return false;
    }
    system_error::clear();
    if (!file_names::open(file, path, QIODevice::ReadOnly)) {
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

// Reads up to `room` bytes at `into` through `read_bytes`; -1 on a read error.
qint64 read_block(const DocumentsHost::ReadBytes& read_bytes, QFile& file, char* into, qint64 room,
                  QString& error) {
    qint64 filled = 0;
    while (filled < room) {
        system_error::clear();
        const qint64 got = read_bytes(file, into + filled, room - filled);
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
    // short work shows nothing that flashes. `what` names the work: "Открывается" or
    // "Сохраняется".
    ProgressReport(const DocumentPrompts& p, const QString& what, const QString& path, qint64 work,
                   bool long_work, std::chrono::milliseconds interval)
        : prompts(p), total(std::max<qint64>(work, 1)), interval(interval) {
        shown =
            long_work && prompts.progress_start && prompts.progress_step && prompts.progress_end;
        if (shown)
            prompts.progress_start(what + QStringLiteral(" файл «") +
                                   QString::fromStdString(file_format::base_name(
                                       file_names::shown(path).toStdString())) +
                                   QStringLiteral("»"));
    }
    ~ProgressReport() { end(); }
    // Hides the dialog. The report itself lives on with its work: a step that a hook ended
    // (a close request from inside it) still returns through it.
    void end() {
        if (shown) prompts.progress_end();
        shown = false;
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
        return !cancellable || go_on;
    }

  private:
    using clock = std::chrono::steady_clock;
    const DocumentPrompts& prompts;
    qint64 total;
    bool shown = false;
    bool stepped = false;
    bool go_on = true;
    std::chrono::milliseconds interval;
    clock::time_point last_step;
};

// How a worker and the event thread hear of each other. The worker never waits for the event
// thread, unless told to go in step: then it waits at the end of each block until the event
// thread has heard of it, so that a test's answer at a given step acts at that block.
class Gate {
  public:
    // `wake` is called, on the worker, at each block in step and at the end, until the work is
    // abandoned.
    Gate(bool in_step, std::function<void()> wake) : in_step(in_step), wake(std::move(wake)) {}

    // --- On the worker.
    // A block is done, `now_done` bytes so far; false when the work is to stop.
    bool block_done(qint64 now_done) {
        done = now_done;
        std::unique_lock lock(mutex);
        if (stop || !in_step) return !stop;
        at_block = true;
        if (!abandoned) wake();
        changed.wait(lock, [&] { return !at_block; });
        return !stop;
    }
    bool stopped() {
        std::lock_guard lock(mutex);
        return stop;
    }
    // The work has ended; says whether the event thread had abandoned it, which leaves the
    // worker to give back what it made.
    bool finish() {
        std::lock_guard lock(mutex);
        finished = true;
        if (!abandoned) wake();
        changed.notify_all();
        return abandoned;
    }

    // --- On the event thread.
    bool has_finished() {
        std::lock_guard lock(mutex);
        return finished;
    }
    bool waits_at_block() {
        std::lock_guard lock(mutex);
        return at_block;
    }
    // Lets a waiting worker go on; with `keep_on` false it stops at its next block.
    void release(bool keep_on) {
        std::lock_guard lock(mutex);
        if (!keep_on) stop = true;
        at_block = false;
        changed.notify_all();
    }
    // The event thread no longer hears of the work, which stops at its next block.
    void abandon() {
        std::lock_guard lock(mutex);
        stop = abandoned = true;
        at_block = false;
        changed.notify_all();
    }
    // Waits until the worker is at a block or has finished.
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return at_block || finished; });
    }

    std::atomic<qint64> done{0};

  private:
    const bool in_step;
    std::function<void()> wake;
    std::mutex mutex;
    std::condition_variable changed;
    bool at_block = false;
    bool stop = false;
    bool finished = false;
    bool abandoned = false;
};

}  // namespace

struct Documents::Job {
    enum class Kind { load, save };
    Job(Kind kind, bool in_step, std::function<void()> wake)
        : kind(kind), gate(in_step, std::move(wake)) {}
    virtual ~Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    const Kind kind;
    Gate gate;
    std::future<void> worker;
    std::unique_ptr<ProgressReport> progress;
    // Whether a stop leaves everything as it was: always for a load, for a save until it starts
    // to write into the old file (set by the save's worker, read by the event thread).
    std::atomic<bool> cancellable{true};
    // A stop has been asked for: the dialog hears no more of the work.
    bool stopping = false;
    std::chrono::steady_clock::time_point last_step;
};

// Everything the worker of a load uses lives in here, as long as the worker runs, which may be
// past the end of the open (a cancel abandons it).
struct Documents::LoadJob : Job {
    using Job::Job;
    QString path;
    QFile file;
    DocumentsHost::ReadBytes read_bytes;
    qint64 file_size = 0;
    // False for a file of /proc or /sys, whose size says nothing of what a read gives: it is
    // read to its end, and only its time of change tells whether it changed meanwhile.
    bool size_exact = true;
    QDateTime modified;
    std::unique_ptr<TextArea::Loader> loader;

    // Read once the worker has finished.
    load_stream::Outcome outcome = load_stream::Outcome::done;
    QString error;
    bool too_large = false, no_memory = false;
    text_digest::Builder digest;
    text_stats::PieceCounter counter;
    text_stats::LongestLine longest_line;
    qint64 text_length = 0;
    qint64 read = 0;
    // A screen reader listened when the open began: its first question needs the index of
    // UTF-16 code units, made here rather than on the event thread.
    bool index_utf16 = false;

    // On the worker: reads, checks, counts and digests the file block by block into the loader.
    void run();
};

void Documents::LoadJob::run() {
    const qint64 capacity = file_size + edit_room(std::size_t(file_size));
    // The component cannot be used safely after a failed allocation, so the memory the document
    // will take is asked for first and given back at once (untouched, it costs no time).
    try {
        const auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(capacity));
        // Seen by no one, it would be optimised away.
        allocation_probe = buffer.get();
    } catch (const std::bad_alloc&) {
        no_memory = true;
        outcome = load_stream::Outcome::stopped;
        return;
    }
    // The room must exceed what is typed later, as the component regrows a gap no larger than
    // the insertion; CR LF read as LF leaves more room still. Its pages become resident as the
    // text fills them (patch 0017); the worker makes the document all the same.
    if (!loader->start(capacity)) {
        no_memory = true;
        outcome = load_stream::Outcome::stopped;
        return;
    }
    if (!gate.block_done(0)) {
        outcome = load_stream::Outcome::stopped;
        return;
    }
    SideTask side;
    const load_stream::Result result = load_stream::read_text(
        [&](char* into, std::size_t room) -> std::int64_t {
            const qint64 got = read_block(read_bytes, file, into, qint64(room), error);
            if (got > 0) read += got;
            if (size_exact && read > file_size) {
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
            // Whole characters only go in, so the counts judge each character against the one
            // before it. The digest, the counts and the longest line read the piece beside its
            // insertion, which takes longest (1 GB: 0.8 s of filling, 0.2 s of the others).
            side.start([&] {
                digest.add(text);
                counter.add(text);
                longest_line.add(text);
            });
            bool added = false;
            try {
                added = loader->add(text);
            } catch (...) {
                side.wait();  // the piece is read there until then
                throw;
            }
            side.wait();
            if (!added) {
                no_memory = true;
                return false;
            }
            text_length += qint64(text.size());
            return gate.block_done(read);
        },
        std::size_t(load_block));
    if (result.error) error = QString::fromStdString(result.error->description);
    outcome = result.outcome;
    if (outcome == load_stream::Outcome::done && index_utf16) loader->index_utf16();
}

// The writing of a save, on its worker: the document's text is read in place, in the one or two
// pieces of the component's buffer, which stay where they are while the document is read-only.
//
// A save changes the content only, and a failure or a kill at any moment leaves on disk the old
// file whole or a complete copy of the new text, and the box says which. Replacing: the text goes
// to a new file beside the old one, which takes the old one's owner, group and mode, reaches the
// disk and only then takes the old one's name. In place, where a new file could not keep what
// the old one has (see save_to): a complete copy reaches the disk first (beside the file, else
// in the temporary folder), then the room for the new length is set aside, so that a full disk
// or a quota is met while the old file is whole; only then is the file overwritten, cut to its
// length and synced, and the copy goes once the file is on the disk.
struct Documents::SaveJob : Job {
    using Job::Job;
    QString path;
    // Where a new file replaces the old one: the file's own path, its symbolic links followed.
    QString final_path;
    bool in_place = false;
    bool existed = false;
    save_target::Handle made_handle = save_target::no_handle;  // the new file, or the copy
    QString made;
    save_target::Handle target_handle = save_target::no_handle;  // in place: the file itself
    std::vector<std::string_view> pieces;
    std::function<bool(QIODevice&, const char*, qint64)> write_bytes;
    std::function<void()> saved, ended;

    // Read once the worker has finished.
    bool ok = false;
    bool cancelled = false;
    QString error;
    text_digest::Digest written;

    void run();
    // The description of a failure, and what it left on disk.
    void fail(long code, const QString& left);
    void note(const QString& left);
    // Writes the whole text at the handle's position; the text's bytes on disk in `size`.
    bool write_text(save_target::Handle handle, bool may_stop, qint64& size,
                    text_digest::Builder* digest);
    // Makes a complete copy of the text that has reached the disk, beside `near` or else in the
    // temporary folder; its bytes in `size`.
    bool write_copy(qint64& size, std::optional<text_digest::Builder>& digest);
    void close_all();

  private:
    qint64 done = 0, reported = 0;
};

namespace {

// The bytes of a save on their way to a file, through a hook that tests may replace.
class SaveDevice : public QIODevice {
  public:
    explicit SaveDevice(save_target::Handle handle) : handle(handle) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    long code = 0;

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        code = save_target::write(handle, data, size);
        return code == 0 ? size : -1;
    }

  private:
    save_target::Handle handle;
};

QString shown(const QString& path) {
    return QStringLiteral("«") + QDir::toNativeSeparators(file_names::shown(path)) +
           QStringLiteral("»");
}

QString old_file_kept() {
    return QStringLiteral("Файл на диске не изменён.");
}
QString old_file_and_copy_kept(const QString& copy) {
    return QStringLiteral("Файл на диске не изменён; новый текст целиком сохранён в %1.")
        .arg(shown(copy));
}
QString only_the_copy_whole(const QString& path, const QString& copy) {
    return QStringLiteral(
               "Файл %1 мог остаться записанным не полностью; новый текст целиком "
               "сохранён в %2.")
        .arg(shown(path), shown(copy));
}
QString not_under_its_name(const QString& path, const QString& copy) {
    return QStringLiteral("Под именем %1 файла больше нет; новый текст целиком сохранён в %2.")
        .arg(shown(path), shown(copy));
}
QString replaced_not_synced() {
    return QStringLiteral("Файл уже заменён новым текстом, но запись на диск не подтверждена.");
}

// Makes a new file with a name of its own beside `path` ("name.XXXXXX").
long create_beside(const QString& path, bool private_to_user, save_target::Handle& handle,
                   QString& made) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    long code = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = path + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        code = save_target::create_new(name, private_to_user, handle);
        if (code == 0) {
            made = name;
            return 0;
        }
        if (!save_target::already_exists(code)) return code;
    }
    return code;
}

}  // namespace

void Documents::SaveJob::fail(long code, const QString& left) {
    error = code != 0 ? system_error::describe(code) : file_io::system_failure();
    note(left);
}

void Documents::SaveJob::note(const QString& left) {
    if (!left.isEmpty()) error += QLatin1Char('\n') + left;
}

void Documents::SaveJob::close_all() {
    if (made_handle != save_target::no_handle) save_target::close(made_handle);
    if (target_handle != save_target::no_handle) save_target::close(target_handle);
    made_handle = target_handle = save_target::no_handle;
}

bool Documents::SaveJob::write_text(save_target::Handle handle, bool may_stop, qint64& size,
                                    text_digest::Builder* digest) {
    const std::string_view separator = file_format::platform_line_separator();
    std::string scratch;
    SaveDevice device(handle);
    size = 0;
    for (const std::string_view piece : pieces) {
        if (digest) digest->add(piece);
        const bool good = save_stream::stream_with_separator(
            piece, separator, scratch, [&](std::string_view block) {
                system_error::clear();
                device.code = 0;
                if (!write_bytes(device, block.data(), qint64(block.size()))) {
                    fail(device.code, {});
                    return false;
                }
                size += qint64(block.size());
                done += qint64(block.size());
                if (done - reported >= load_block) {
                    reported = done;
                    // Only while the old file is whole may the save stop.
                    if (!gate.block_done(done) && may_stop && cancellable) {
                        cancelled = true;
                        return false;
                    }
                }
                return true;
            });
        if (!good) return false;
    }
    return true;
}

bool Documents::SaveJob::write_copy(qint64& size, std::optional<text_digest::Builder>& digest) {
    // Beside the file first, where the copy is easiest to find; where that cannot be (a folder
    // the user may not write to, a full disk), in the temporary folder.
    const QString beside = path;
    const QString elsewhere = QDir(QDir::tempPath()).filePath(QFileInfo(path).fileName());
    for (const QString& near : {beside, elsewhere}) {
        if (cancelled) return false;
        const qint64 start = done;
        digest.emplace();
        error.clear();
        const long created = create_beside(near, true, made_handle, made);
        if (created != 0) {
            fail(created, {});
            continue;
        }
        long code = 0;
        bool good = write_text(made_handle, true, size, &*digest);
        if (good && (code = save_target::sync(made_handle)) != 0) good = false;
        const long closed = save_target::close(made_handle);
        made_handle = save_target::no_handle;
        if (good && (code = closed) != 0) good = false;
        if (good) return true;
        if (code != 0) fail(code, {});
        save_target::remove(made);
        made.clear();
        done = reported = start;
    }
    return false;
}

void Documents::SaveJob::run() {
    try {
        std::optional<text_digest::Builder> digest(std::in_place);
        qint64 size = 0;
        const QString unchanged = existed ? old_file_kept() : QString();
        if (!in_place) {
            bool good = write_text(made_handle, true, size, &*digest);
            long code = 0;
            if (good && (code = save_target::sync(made_handle)) != 0) good = false;
            const long closed = save_target::close(made_handle);
            made_handle = save_target::no_handle;
            if (good && (code = closed) != 0) good = false;
            save_target::Left left = save_target::Left::old_file;
            if (good && (code = save_target::replace(made, final_path, left)) != 0) {
                if (left == save_target::Left::new_file) return fail(code, replaced_not_synced());
                if (left == save_target::Left::made_only)
                    return fail(code, not_under_its_name(final_path, made));
                good = false;
            }
            if (!good) {
                save_target::remove(made);
                if (cancelled)
                    error.clear();
                else if (code != 0)
                    fail(code, unchanged);
                else
                    note(unchanged);
                return;
            }
        } else {
            if (!write_copy(size, digest)) {
                close_all();
                if (cancelled)
                    error.clear();
                else
                    note(unchanged);
                return;
            }
            const auto broken = [&](long code) {
                fail(code, only_the_copy_whole(path, made));
                close_all();
            };
            if (const long code = save_target::reserve(target_handle, size)) {
                fail(code, old_file_and_copy_kept(made));
                close_all();
                return;
            }
            // The last moment a stop leaves the old file whole; from here on the save ends.
            cancellable = false;
            if (gate.stopped()) {
                cancelled = true;
                close_all();
                save_target::remove(made);
                return;
            }
            if (const long code = save_target::rewind(target_handle)) return broken(code);
            qint64 overwritten = 0;
            if (!write_text(target_handle, false, overwritten, nullptr)) {
                close_all();
                note(only_the_copy_whole(path, made));
                return;
            }
            if (const long code = save_target::set_length(target_handle, overwritten))
                return broken(code);
            if (const long code = save_target::sync(target_handle)) return broken(code);
            const long closed = save_target::close(target_handle);
            target_handle = save_target::no_handle;
            if (closed != 0) return broken(closed);
            save_target::remove(made);
        }
        written = digest->result();
        ok = true;
    } catch (const std::bad_alloc&) {
        close_all();
        // Before the overwrite the copy is of no use; after it, it is all there is.
        if (!in_place || cancellable) {
            if (!made.isEmpty()) save_target::remove(made);
            error = file_io::out_of_memory_saving();
        } else {
            error = file_io::out_of_memory_saving() + QLatin1Char('\n') +
                    only_the_copy_whole(path, made);
        }
    }
}

Documents::Documents() : context(std::make_unique<QObject>()) {
    timer = new QTimer(context.get());
    QObject::connect(timer, &QTimer::timeout, context.get(), [this] { tick(); });
}

Documents::~Documents() {
    shut_down();
}

void Documents::attach(DocumentsHost h, DocumentPrompts p) {
    host = std::move(h);
    prompts = std::move(p);
}

void Documents::shut_down() {
    if (!job) return;
    const std::shared_ptr<Job> running = std::move(job);
    timer->stop();
    if (running->kind == Job::Kind::load) {
        running->gate.abandon();
        host.text_area->outlive(std::move(running->worker));
    } else {
        // The save reads the document's buffer: it ends before the document may go.
        running->gate.abandon();
        running->worker.wait();
    }
    running->progress.reset();
}

void Documents::set_title_for(const QString& path) {
    host.set_title(QStringLiteral("Skerrin - ") + QString::fromStdString(file_format::base_name(
                                                      file_names::shown(path).toStdString())));
}

void Documents::mark_saved(const text_digest::Digest& written) {
    last_saved_content = written;
    host.text_area->set_save_point();
    save_point_digest = written;
}

void Documents::new_file() {
    if (working()) return;
    // A document of its own: the text shown before stays, untouched, as the step before, and
    // nothing is copied, so this takes no time whatever the size of the text. An empty document
    // stays as it is: emptying it would change nothing, and make no step.
    TextArea& area = *host.text_area;
    const text_digest::Digest empty = text_digest::of({});
    if (area.length() > 0) host.history->push(area.create_document(), {{}, {}, empty});
    mark_saved(empty);
    current_file.reset();
    host.set_title(QStringLiteral("Skerrin - Новый файл"));
    host.refresh_after_new();
}

void Documents::open_file() {
    if (working()) return;
    if (const auto path = prompts.open_path()) open_file_by_path(*path);
}

void Documents::begin_work(std::shared_ptr<Job> started) {
    job = std::move(started);
    // The document shown takes no edit until the work has ended: a load shows another one at
    // its end, a save reads this one's buffer meanwhile. What the user types meanwhile is held
    // by the host and handed on at the end (work_ended).
    host.text_area->set_read_only(true);
    job->last_step = std::chrono::steady_clock::now();
    // Between blocks the dialog still hears of the work (and "Отмена" is heard) while the worker
    // is inside one long call, such as the component's zeroing of a new buffer.
    timer->start(20);
    host.work_changed();
}

void Documents::end_work() {
    timer->stop();
    const std::shared_ptr<Job> ended = std::move(job);
    ended->progress->end();
    host.text_area->set_read_only(false);
    host.work_changed();
}

void Documents::open_file_by_path(const QString& file_path) {
    if (working()) return;
    const bool in_step = progress_interval.count() == 0;
    auto load = std::make_shared<LoadJob>(Job::Kind::load, in_step, [this] {
        QMetaObject::invokeMethod(
            context.get(), [this] { tick(); }, Qt::QueuedConnection);
    });
    QString error;
    if (!open_for_reading(file_path, load->file, error)) {
        prompts.error_box(error_title, load_failed + error);
        return;
    }
    load->path = file_path;
    load->read_bytes = host.read_bytes();
    load->file_size = load->file.size();
    load->size_exact = file_names::size_is_exact(load->file);
    // A file that another program writes meanwhile would load as a mix of its old and new text:
    // its size and time of change are asked again once it has been read.
    load->modified = load->file.fileTime(QFileDevice::FileModificationTime);
    load->progress = std::make_unique<ProgressReport>(
        prompts, QStringLiteral("Открывается"), file_path, load->file_size,
        load->file_size > open_bytes_per_second, progress_interval);
    // The file fills a document of its own, which is shown only once all of it has been read
    // and checked: a fault, a failed read, a lack of memory or a cancel leaves the document shown
    // and the whole history, its steps to redo included, exactly as they were. The file is read
    // once only; read again to be shown, it could have changed since it was checked.
    load->loader = host.text_area->create_loader();
    const auto& client_active = host.text_area->accessibility_watch.client_active;
    load->index_utf16 = client_active && client_active();
    // The worker holds the job only while it runs: the job holds the worker's future.
    try {
        load->worker = std::async(std::launch::async, [load]() mutable {
            try {
                load->run();
            } catch (const std::bad_alloc&) {
                // Out of memory for a block: the loader's document, never shown, is given back.
                load->no_memory = true;
                load->outcome = load_stream::Outcome::stopped;
            }
            // Abandoned, the work gives back what it made on its own thread.
            if (load->gate.finish()) load->loader->release_here();
            load.reset();
        });
    } catch (const std::system_error&) {
        // No thread could be made: the system is out of memory or of threads.
        load->progress.reset();
        prompts.error_box(error_title, load_failed + file_io::out_of_memory_loading());
        return;
    }
    begin_work(load);
}

void Documents::tick() {
    const std::shared_ptr<Job> running = job;  // kept while the hooks below run
    if (!running) return;
    Gate& gate = running->gate;
    if (gate.has_finished()) {
        running->worker.get();
        end_work();
        if (running->kind == Job::Kind::load)
            load_ended(static_cast<LoadJob&>(*running));
        else
            save_ended(static_cast<SaveJob&>(*running));
        settled();
        return;
    }
    const bool at_block = gate.waits_at_block();
    const auto now = std::chrono::steady_clock::now();
    bool keep_on = true;
    if (!running->stopping &&
        (at_block || now - running->last_step >= std::chrono::milliseconds(20))) {
        running->last_step = now;
        keep_on = running->progress->step(gate.done, running->cancellable);
    }
    // A hook may have ended the work meanwhile (a close request).
    if (job != running) return;
    if (keep_on) {
        if (at_block) gate.release(true);
        return;
    }
    if (running->kind == Job::Kind::load) {
        // Stopped by "Отмена": the dialog goes at once, the worker finishes by itself.
        gate.abandon();
        host.text_area->outlive(std::move(running->worker));
        end_work();
        after_work();
        settled();
    } else {
        // The save stops at its next block and takes back its new file; it ends by the tick
        // that finds it finished.
        running->stopping = true;
        gate.release(false);
    }
}

void Documents::load_ended(LoadJob& load) {
    QString error;
    switch (load.outcome) {
        case load_stream::Outcome::done:
            if ((load.size_exact &&
                 (load.read != load.file_size || load.file.size() != load.file_size)) ||
                load.file.fileTime(QFileDevice::FileModificationTime) != load.modified)
                error = changed_while_read();
            break;
        case load_stream::Outcome::read_failed:
        case load_stream::Outcome::invalid:
            error = load.error;
            break;
        case load_stream::Outcome::stopped:
            error = load.too_large   ? file_io::too_large(TextArea::max_length)
                    : load.no_memory ? file_io::out_of_memory_loading()
                                     : QString();
            break;
    }
    if (load.outcome != load_stream::Outcome::done || !error.isEmpty()) {
        load.loader.reset();
        if (!error.isEmpty()) prompts.error_box(error_title, load_failed + error);
        after_work();
        return;
    }
    // A line the component cannot lay out would crash it at the first paint: the file is
    // refused while the document shown is still the old one.
    const line_layout::Fit fit = line_layout::fits(load.longest_line.longest());
    if (fit != line_layout::Fit::fits) {
        load.loader.reset();
        prompts.error_box(error_title,
                          load_failed +
                              QStringLiteral("в файле есть строка, которую нельзя показать: ") +
                              line_layout::refusal(fit, load.longest_line.longest()));
        after_work();
        return;
    }
    // The one step in which the file becomes the document shown.
    const text_digest::Digest read = load.digest.result();
    TextArea& area = *host.text_area;
    if (load.text_length > 0 || area.length() > 0) {
        const text_stats::Counts counts = load.counter.finish();
        host.history->push(load.loader->finish(),
                           {{counts.characters, counts.word_starts}, {}, read});
    } else {
        load.loader.reset();  // an empty file over an empty document: no step, as nothing changes
    }
    mark_saved(read);
    current_file = load.path;
    set_title_for(load.path);
    host.refresh_after_load();
    after_work();
}

void Documents::save_file() {
    save_file_then({});
}

void Documents::save_file_as() {
    save_file_as_then({});
}

void Documents::save_file_then(std::function<void()> ended) {
    if (working()) return;
    if (!current_file || current_file->isEmpty()) {
        save_file_as_then(std::move(ended));
        return;
    }
    save_to(*current_file, {}, std::move(ended));
}

void Documents::save_file_as_then(std::function<void()> ended) {
    if (working()) return;
    const auto path = prompts.save_path();
    if (!path) {
        if (ended) ended();
        return;
    }
    save_to(
        *path,
        [this, chosen = *path] {
            current_file = chosen;
            set_title_for(chosen);
        },
        std::move(ended));
}

void Documents::save_to(const QString& path, std::function<void()> saved,
                        std::function<void()> ended) {
    auto failed = [&](const QString& error) {
        prompts.error_box(error_title, save_failed + error);
        if (ended) ended();
    };
    const save_target::Target target = save_target::examine(path);
    if (target.is_folder) return failed(file_io::folder_not_file());
    if (target.not_regular) return failed(file_io::not_a_regular_file());
    if (target.error != 0) return failed(system_error::describe(target.error));
    const bool in_step = progress_interval.count() == 0;
    auto save = std::make_shared<SaveJob>(Job::Kind::save, in_step, [this] {
        QMetaObject::invokeMethod(
            context.get(), [this] { tick(); }, Qt::QueuedConnection);
    });
    // The old file is replaced by a new one, which keeps on disk either of them whole at every
    // moment. The file is written in place instead, as a plain write would, where a new file
    // could not keep what the old one had: no file can be made beside it (a folder the user may
    // not write to, holding a file the user may), it has other names (hard links, which a new
    // file would part from it), or the user may not give a new file its owner and group (a file
    // of another user that the user's group may write to). See SaveJob for how each goes.
    save->existed = target.exists;
    save->final_path = target.exists ? QFileInfo(path).canonicalFilePath() : path;
    if (save->final_path.isEmpty()) save->final_path = path;
    bool in_place = target.in_place;
    if (!in_place) {
        const long code =
            create_beside(save->final_path, target.exists, save->made_handle, save->made);
        if (code != 0) {
            if (!target.exists || !save_target::lacks_rights(code))
                return failed(system_error::describe(code));
            in_place = true;
        } else if (target.exists && !save_target::adopt(save->made_handle, target)) {
            save->close_all();
            save_target::remove(save->made);
            save->made.clear();
            in_place = true;
        }
    }
    if (in_place) {
        bool not_regular = false;
        const long code = save_target::open_existing(path, save->target_handle, not_regular);
        if (not_regular) return failed(file_io::not_a_regular_file());
        if (code != 0) return failed(system_error::describe(code));
    }
    TextArea& area = *host.text_area;
    save->path = path;
    save->in_place = in_place;
    save->write_bytes = host.write_bytes;
    save->saved = std::move(saved);
    save->ended = std::move(ended);
    // The worker reads the buffer where it is. Nothing edits it meanwhile, yet asking for a
    // stretch across the buffer's gap (the styler does, for the lines it paints as the user
    // scrolls) moves the gap, and with it the bytes the worker reads: the gap goes to whichever
    // end of the text is nearer first (a move of at most half the text, 10 ms for 100 MB).
    const Pos gap = area.gap_position();
    area.move_gap_to(gap < area.length() - gap ? 0 : area.length());
    area.for_each_piece([&](std::string_view piece) { save->pieces.push_back(piece); });
    // In place the text is written twice: the copy, then the file.
    const qint64 work = in_place ? 2 * qint64(area.length()) : qint64(area.length());
    save->progress =
        std::make_unique<ProgressReport>(prompts, QStringLiteral("Сохраняется"), path, work,
                                         work > save_bytes_per_second, progress_interval);
    try {
        save->worker = std::async(std::launch::async, [save]() mutable {
            save->run();
            save->gate.finish();
            save.reset();
        });
    } catch (const std::system_error&) {
        // No thread could be made: the system is out of memory or of threads.
        save->progress.reset();
        save->close_all();
        if (!save->made.isEmpty()) save_target::remove(save->made);
        return failed(file_io::out_of_memory_saving());
    }
    begin_work(save);
}

void Documents::save_ended(SaveJob& save) {
    if (save.ok) {
        mark_saved(save.written);
        if (save.saved) save.saved();
    } else if (!save.error.isEmpty()) {
        prompts.error_box(error_title, save_failed + save.error);
    }
    // A close request during the save runs the exit guard afresh, which decides for itself.
    if (close_requested) return after_work();
    if (save.ended) save.ended();
}

void Documents::after_work() {
    if (!close_requested) return;
    close_requested = false;
    confirm_exit();
}

void Documents::settled() {
    if (!job && host.work_ended) host.work_ended();
}

void Documents::finish_now() {
    while (const std::shared_ptr<Job> running = job) {
        running->gate.wait();
        if (!running->gate.has_finished()) running->gate.release(true);
        // The end is dealt with as the event loop would.
        if (running->gate.has_finished()) tick();
    }
}

text_digest::Digest Documents::document_digest() const {
    text_digest::Builder digest;
    host.text_area->for_each_piece([&](std::string_view piece) { digest.add(piece); });
    return digest.result();
}

bool Documents::document_is_saved() const {
    const TextArea& area = *host.text_area;
    if (area.at_save_point() && save_point_digest == last_saved_content) return true;
    return area.length() == last_saved_content.length && document_digest() == last_saved_content;
}

bool Documents::saving() const {
    return job && job->kind == Job::Kind::save;
}

void Documents::confirm_exit() {
    if (working()) {
        if (job->kind == Job::Kind::save) {
            // The save the user asked for runs to its end (or to "Отмена"), and the guard runs
            // then: on a saved document it closes without a question.
            close_requested = true;
            return;
        }
        // A close request while a file is read stops the load at once; the guard then asks
        // about the document shown, and what was typed meanwhile goes to it if the window stays.
        const std::shared_ptr<Job> running = job;
        running->gate.abandon();
        host.text_area->outlive(std::move(running->worker));
        end_work();
        exit_guard();
        settled();
        return;
    }
    exit_guard();
}

void Documents::exit_guard() {
    if (document_is_saved()) {
        host.close_window();
        return;
    }
    switch (prompts.yes_no_cancel(QStringLiteral("Выход из Skerrin"),
                                  QStringLiteral("Вы хотите сохранить изменения в файле?"))) {
        case DocumentPrompts::Answer::yes:
            save_file_then([this] {
                if (document_is_saved()) host.close_window();
            });
            break;
        case DocumentPrompts::Answer::no:
            host.close_window();
            break;
        case DocumentPrompts::Answer::cancel:
            break;
    }
}
