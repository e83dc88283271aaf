// The documents: New, Open, Save, Save As, the window's title and the exit guard, with the
// document state they keep. A long open or save runs on a worker thread while the event loop
// goes on; the rest of the program is reached only through the hooks passed in.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/document/text_digest.h"

class QIODevice;
class QObject;
class QTimer;
class TextArea;
class DocumentHistory;

// What the documents ask of the user: the file dialogs, the message boxes and the progress of
// long work (see app/prompts.h, whose hooks these forward to).
struct DocumentPrompts {
    enum class Answer { yes, no, cancel };
    std::function<std::optional<QString>()> open_path;
    std::function<std::optional<QString>()> save_path;
    std::function<void(const QString& title, const QString& text)> error_box;
    std::function<Answer(const QString& title, const QString& text)> yes_no_cancel;
    // Shown with `text`, told each step in thousandths and whether "Отмена" may still stop the
    // work (false back once it has been pressed), and hidden.
    std::function<void(const QString& text)> progress_start;
    std::function<bool(int permille, bool cancellable)> progress_step;
    std::function<void()> progress_end;
};

// What the documents need of the rest of the program.
struct DocumentsHost {
    TextArea* text_area = nullptr;
    DocumentHistory* history = nullptr;
    std::function<void(const QString& title)> set_title;
    // The refreshes after New (gutter, status) and after a load (highlighting, gutter, status).
    std::function<void()> refresh_after_new;
    std::function<void()> refresh_after_load;
    std::function<void()> close_window;
    // A long open or save has begun or ended (see Documents::working): the program turns off
    // the menu items that would change the document meanwhile.
    std::function<void()> work_changed;
    // A work has ended and its end has been dealt with (the file read is shown, the save
    // recorded, any box answered): what the user did meanwhile may now have its turn.
    std::function<void()> work_ended;
    // Writes one block of a file being saved, on the save's worker thread.
    std::function<bool(QIODevice&, const char*, qint64)> write_bytes;
    // What reads a file being opened, on the open's worker thread, as QIODevice::read does: a
    // copy for each open, since a cancelled one runs on by itself, past the end of this object
    // if need be.
    using ReadBytes = std::function<qint64(QIODevice&, char*, qint64)>;
    std::function<ReadBytes()> read_bytes;
};

class Documents {
  public:
    Documents();
    ~Documents();
    Documents(const Documents&) = delete;
    Documents& operator=(const Documents&) = delete;

    // Given once the editing area and the history exist, before any operation runs.
    void attach(DocumentsHost host, DocumentPrompts prompts);
    // Ends what still runs before the editing area goes: an open is left to its worker, a save
    // is waited for.
    void shut_down();

    // --- The document state -----------------------------------------------------------------
    std::optional<QString> current_file;
    // The digest of the document text as last read or written (UTF-8): all the exit guard needs
    // to know whether the text differs from it.
    text_digest::Digest last_saved_content = text_digest::of({});
    // The digest `last_saved_content` had when the save point of the document shown was last
    // set (each document has a save point of its own).
    text_digest::Digest save_point_digest = last_saved_content;

    // --- Operations -------------------------------------------------------------------------
    void new_file();
    void open_file();
    // Starts the load of `file_path` and returns; the document is switched in, or the error box
    // shown, once the worker has read and checked all of it (working() is true meanwhile).
    void open_file_by_path(const QString& file_path);
    void save_file();
    void save_file_as();
    void confirm_exit();

    // A load or save runs on its worker: the document shown is held unchanged (read-only), and
    // no other open, save, New or edit may start.
    bool working() const { return job != nullptr; }
    // A save runs on its worker.
    bool saving() const;
    // Blocks until the work that runs has ended and its end has been dealt with, without running
    // the event loop (for the end of a session, which cannot wait for it).
    void finish_now();

    // Whether the document text equals the text last loaded or saved: at once when the undo
    // history stands at the save point set with `last_saved_content`, else by its digest.
    bool document_is_saved() const;
    text_digest::Digest document_digest() const;

    // Rough speeds of this machine's open (with the component's line index) and save, from
    // which it is told beforehand whether the work takes over a second: then it shows progress.
    qint64 open_bytes_per_second = qint64(200) << 20;
    qint64 save_bytes_per_second = qint64(800) << 20;
    // How often a progress dialog hears of the work. Zero: at every block, the worker waiting
    // at each until the event thread has heard of it (tests, which act at a given block).
    std::chrono::milliseconds progress_interval{50};

  private:
    struct Job;
    struct LoadJob;
    struct SaveJob;

    void set_title_for(const QString& path);
    // Writes the document text to `path` on a worker; `saved` runs once it is written and
    // recorded as saved, `ended` once the work has ended either way.
    void save_to(const QString& path, std::function<void()> saved, std::function<void()> ended);
    // The document as it is now is the saved text `written`.
    void mark_saved(const text_digest::Digest& written);
    void save_file_then(std::function<void()> ended);
    void save_file_as_then(std::function<void()> ended);

    void begin_work(std::shared_ptr<Job> started);
    // Hears of the worker: progress, a stop asked for, the end.
    void tick();
    void end_work();
    void load_ended(LoadJob& load);
    void save_ended(SaveJob& save);
    void after_work();
    // Tells the host that no work runs any more, if none does.
    void settled();
    // The exit guard proper, once no work runs.
    void exit_guard();

    DocumentsHost host;
    DocumentPrompts prompts;
    std::unique_ptr<QObject> context;  // of the timer, which ends with this object
    QTimer* timer = nullptr;
    std::shared_ptr<Job> job;
    bool close_requested = false;
};
