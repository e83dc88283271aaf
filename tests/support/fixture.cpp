/*
 * Builds a whole editor in its window and answers its modal questions from queues the test fills,
 * so no dialog waits for a person. The constructor hands over callbacks that capture this; they
 * take the next scripted reply from prompts and record there what was asked. Typed input goes to
 * the editing area's widget as key events, and status() lets pending events run before it reads
 * the label.
 */
#include "support/fixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include "editor/scintilla.h"
#include "support/internals.h"

EditorFixture::EditorFixture(QStringList arguments, std::string theme, bool show)
    : system_theme(std::move(theme)), root(std::make_unique<QMainWindow>()) {
    Skerrin::Setup setup;
    setup.arguments = std::move(arguments);
    // Reads the member at each call, so a test can change system_theme while the editor runs.
    setup.read_system_theme = [this] { return system_theme; };
    // The dialog is counted even when it ends in a cancel. With "a.txt" and "" queued, three calls
    // give a.txt, then nullopt for the empty entry, then nullopt for the empty queue, and
    // open_dialogs is 3.
    setup.prompts.open_path = [this]() -> std::optional<QString> {
        ++prompts.open_dialogs;
        if (prompts.open_paths.empty()) return std::nullopt;
        const QString p = prompts.open_paths.front();
        prompts.open_paths.pop_front();
        if (p.isEmpty()) return std::nullopt;
        return p;
    };
    setup.prompts.save_path = [this]() -> std::optional<QString> {
        ++prompts.save_dialogs;
        if (prompts.save_paths.empty()) return std::nullopt;
        const QString p = prompts.save_paths.front();
        prompts.save_paths.pop_front();
        if (p.isEmpty()) return std::nullopt;
        return p;
    };
    setup.prompts.error_box = [this](const QString& t, const QString& x) {
        prompts.errors << t + "|" + x;
    };
    setup.prompts.information_box = [this](const QString& t, const QString& x) {
        prompts.informations << t + "|" + x;
        prompts.information_owners << root.get();
    };
    setup.prompts.owned_information_box = [this](QWidget* owner, const QString& t,
                                                 const QString& x) {
        prompts.informations << t + "|" + x;
        prompts.information_owners << owner;
    };
    setup.prompts.yes_no_cancel = [this](const QString& t, const QString& x) {
        prompts.questions << t + "|" + x;
        // An unscripted question counts as cancelled; front() on an empty deque would be
        // undefined.
        if (prompts.answers.empty()) return Prompts::Answer::cancel;
        auto a = prompts.answers.front();
        prompts.answers.pop_front();
        return a;
    };
    setup.prompts.progress_start = [this](const QString& name) { prompts.progress_texts << name; };
    // The step is recorded before the test's callback runs, so the callback already finds it last
    // in progress_steps.
    setup.prompts.progress_step = [this](int permille, bool cancellable) {
        prompts.progress_steps.push_back({permille, cancellable});
        return prompts.progress_step ? prompts.progress_step(permille, cancellable) : true;
    };
    setup.prompts.progress_end = [this] { ++prompts.progress_ends; };
    skerrin = std::make_unique<Skerrin>(root.get(), std::move(setup));
    // A file named on the command line loads on its worker once the constructor has returned.
    finish_work();
    if (show) {
        root->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        area().widget()->setFocus();
        settle();
    }
}

// The editor was given a raw pointer to the window, so it is destroyed first.
EditorFixture::~EditorFixture() {
    skerrin.reset();
    root.reset();
}

TextArea& EditorFixture::area() {
    return *skerrin->text_area;
}

QString EditorFixture::status() {
    settle();
    return skerrin->status_label->text();
}

void EditorFixture::type(const QString& text) {
    QWidget* target = area().widget();
    for (const QChar ch : text) {
        // Newline and tab go out as clicks of their own keys, so "a\n" sends the text event for a
        // and then Return.
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\t')) {
            key(ch == QLatin1Char('\n') ? Qt::Key_Return : Qt::Key_Tab);
            continue;
        }
        // QTest::keyClicks aborts on non-ASCII text: send the events with explicit text.
        QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::KeyAction::Release, target, Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    }
}

void EditorFixture::key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(area().widget(), k, modifiers);
}

void EditorFixture::finish_work() {
    EXPECT_TRUE(SkerrinInternals::wait_for_work(*skerrin)) << "the load or save never ended";
}

void EditorFixture::settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}
