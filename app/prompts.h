// Every modal question the program asks goes through these hooks: production fills them with
// Qt's dialogs, tests with scripted answers, so no test ever blocks on a real dialog.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

struct Prompts {
    enum class Answer { yes, no, cancel };

    std::function<std::optional<QString>()> open_path;
    std::function<std::optional<QString>()> save_path;
    std::function<void(const QString& title, const QString& text)> error_box;
    std::function<void(const QString& title, const QString& text)> information_box;
    std::function<Answer(const QString& title, const QString& text)> yes_no_cancel;
    // An information box owned by `owner`, another window of the program (a find dialog).
    // Left empty beside a scripted `information_box`, it goes to that hook.
    std::function<void(QWidget* owner, const QString& title, const QString& text)>
        owned_information_box;
    // The progress of a long open or save, `text` saying which and of what file: shown by
    // `progress_start`, told each step in thousandths and whether "Отмена" may still stop the
    // work (it answers false once it has been pressed), and hidden by `progress_end`. The work
    // runs beside the event loop meanwhile: the hooks are called from it, never wait, and run
    // no events of their own.
    std::function<void(const QString& text)> progress_start;
    std::function<bool(int permille, bool cancellable)> progress_step;
    std::function<void()> progress_end;
};

// Fills every empty hook with the platform's dialog, modal over `parent`.
void fill_with_qt_dialogs(Prompts& prompts, QWidget* parent);
