// A real Skerrin on the offscreen platform, with scripted answers to every modal question.
#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/skerrin.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

struct ScriptedPrompts {
    // The paths the file dialogs return, in order; an empty one (or none left) is a cancel.
    std::deque<QString> open_paths;
    std::deque<QString> save_paths;
    std::deque<Prompts::Answer> answers;
    QStringList errors;        // "title|text" of every error box shown
    QStringList informations;  // "title|text" of every information box shown
    QStringList questions;     // "title|text" of every question asked
    int open_dialogs = 0;
    int save_dialogs = 0;
    // The owner of each information box, in order: the main window for its own boxes.
    QList<QWidget*> information_owners;
    QStringList progress_texts;  // the text of every progress dialog shown
    int progress_ends = 0;
    // Each step of a shown progress dialog: its thousandths and whether "Отмена" is enabled;
    // the answer is false where the test presses it. Empty: every step goes on.
    std::function<bool(int permille, bool cancellable)> progress_step;
    std::vector<std::pair<int, bool>> progress_steps;
};

class EditorFixture {
  public:
    explicit EditorFixture(QStringList arguments = {}, std::string system_theme = "dark",
                           bool show = true);
    ~EditorFixture();

    Skerrin& app() { return *skerrin; }
    TextArea& area();
    QMainWindow& window() { return *root; }
    QString status();
    // Types text into the editing area as key presses and releases (non-ASCII included).
    void type(const QString& text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Handles the events pending now and those they post in turn, five rounds deep; a timer not
    // yet due stays pending (wait on a condition for what one brings).
    void settle();
    // Runs the event loop until the load or save that runs has ended and its end has been dealt
    // with; fails the test after a minute.
    void finish_work();

    ScriptedPrompts prompts;
    std::string system_theme;

  private:
    std::unique_ptr<QMainWindow> root;
    std::unique_ptr<Skerrin> skerrin;
};
