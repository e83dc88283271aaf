// The one way tests and benchmarks reach Skerrin's plumbing.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <functional>

#include "app/skerrin.h"
#include "appearance/lazy_styler.h"
#include "appearance/theme.h"
#include "document/document_history.h"
#include "editor/change_tracker.h"
#include "editor/pane.h"
#include "search/find_dialog.h"

struct SkerrinInternals {
    static ChangeTracker& change_tracker(Skerrin& s) { return *s.pane->change_tracker; }
    static LazyStyler& styler(Skerrin& s) { return *s.styler; }
    static QTimer* theme_timer(Skerrin& s) { return s.theme->timer(); }
    // A further find dialog over the window, as the menu item opens it.
    static FindDialog* open_find_dialog(Skerrin& s) { return FindDialog::open(s.find_context()); }
    // The history the undo and redo commands walk, across New and Open.
    static DocumentHistory& history(Skerrin& s) { return *s.history; }
    // What owns every timer and connection that calls back into `s`.
    static QObject& context(Skerrin& s) { return *s.context; }
    static std::function<bool(QIODevice&, const char*, qint64)>& write_bytes(Skerrin& s) {
        return s.write_bytes;
    }
    static std::function<qint64(QIODevice&, char*, qint64)>& read_bytes(Skerrin& s) {
        return s.read_bytes;
    }
    static Prompts& prompts(Skerrin& s) { return s.prompts; }
    static QString status_text(Skerrin& s) { return s.pane->status_text(); }
    static bool document_is_saved(const Skerrin& s) { return s.document_is_saved(); }
    // What counts as long work: the speeds from which its length is estimated; the dialog then
    // hears of every block.
    static void set_work_speeds(Skerrin& s, qint64 open_bytes_per_second,
                                qint64 save_bytes_per_second) {
        s.documents->open_bytes_per_second = open_bytes_per_second;
        s.documents->save_bytes_per_second = save_bytes_per_second;
        s.documents->progress_interval = std::chrono::milliseconds(0);  // every block, in step
    }
    static Documents& documents(Skerrin& s) { return *s.documents; }
    // Whether a load or save runs on its worker.
    static bool working(const Skerrin& s) { return s.documents->working(); }
    // Runs the event loop until the load or save that runs has ended and its end has been dealt
    // with (the document switched in, the error box shown, the guard run); false after a minute.
    static bool wait_for_work(Skerrin& s) {
        if (!s.documents->working()) return true;
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!s.documents->working() || waited.elapsed() > 60000) loop.quit();
        });
        poll.start(1);
        loop.exec();
        return !s.documents->working();
    }
    // What counts as long for the commands that show the wait cursor: one speed for all.
    static void set_edit_speeds(Skerrin& s, qint64 bytes_per_second) {
        s.undo_bytes_per_second = s.redo_bytes_per_second = s.pane->edit_bytes_per_second =
            bytes_per_second;
    }
    // The piece size of the case conversions, and the length they may not pass.
    static void set_conversion_limits(Skerrin& s, std::size_t piece, std::int64_t max_length = 0) {
        s.pane->conversion_piece = piece;
        s.pane->conversion_max_length = max_length;
    }
    static std::size_t conversion_piece(const Skerrin& s) { return s.pane->conversion_piece; }
};
