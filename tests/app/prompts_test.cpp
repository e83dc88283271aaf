// The production dialogs behind the prompt hooks, driven while they are open.
#include "app/prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `inspect` on the message box once it is open; `inspect` closes it. A box that has not
// opened, or is still open, 3 s later fails the test and is closed, so a missed dialog costs
// seconds instead of hanging until the whole test times out.
class WhenBoxOpens {
  public:
    // A prompt blocks its caller in an event loop of its own, so the box can only be reached from
    // a timer that fires inside that loop. Create the watch just before the call and keep it alive
    // until the call returns.
    explicit WhenBoxOpens(std::function<void(QMessageBox&)> inspect) {
        QObject::connect(&timer, &QTimer::timeout, [this, inspect] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!inspected) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    // Set before inspect runs, so a tick that arrives while inspect is handling
                    // events cannot run it a second time.
                    inspected = true;
                    inspect(*box);
                    return;
                }
            } else if (!modal) {
                // Inspected and no modal window left: the box has closed, and the limit no longer
                // applies.
                timer.stop();
                return;
            }
            // Reached while no message box has opened, while another kind of modal window is up,
            // or while an inspected box is still open. All of them share one limit.
            if (clock.elapsed() < limit_ms) return;
            // Stopped first, so that a failure is reported once and not on every later tick.
            timer.stop();
            if (!inspected) ADD_FAILURE() << "no message box opened within " << limit_ms << " ms";
            if (modal) {
                ADD_FAILURE() << "a modal window was still open after " << limit_ms << " ms";
                // Rejecting a dialog ends its event loop, so the blocked prompt returns and the
                // test can go on to its checks.
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        // The limit counts from construction, not from the opening of the box.
        clock.start();
        timer.start(10);
    }

  private:
    static constexpr int limit_ms = 3000;
    QTimer timer;
    QElapsedTimer clock;
    bool inspected = false;
};

TEST(Prompts, ExitQuestionHasYesNoCancelWithYesTheDefault) {
    QWidget parent;
    Prompts prompts;
    fill_with_qt_dialogs(prompts, &parent);
    struct Case {
        std::function<void(QMessageBox&)> act;
        Prompts::Answer expected;
    };
    // One case for each way to answer: Return reaches the default button, the second clicks No,
    // and Escape must count as Cancel.
    const Case cases[] = {
        {[](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, Prompts::Answer::yes},
        {[](QMessageBox& b) { b.button(QMessageBox::No)->click(); }, Prompts::Answer::no},
        {[](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Prompts::Answer::cancel},
    };
    for (const Case& c : cases) {
        // Fresh for each case; a prompt that returned without showing a box would leave it empty
        // and fail the comparison below.
        QString seen;
        WhenBoxOpens watch([&](QMessageBox& box) {
            seen = box.windowTitle() + "|" + box.text();
            EXPECT_EQ(box.standardButtons(),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            c.act(box);
        });
        EXPECT_EQ(prompts.yes_no_cancel("Выход из Skerrin", "Вопрос?"), c.expected);
        EXPECT_EQ(seen.toStdString(), "Выход из Skerrin|Вопрос?");
    }
}

TEST(Prompts, ErrorAndInformationBoxes) {
    QWidget parent;
    Prompts prompts;
    fill_with_qt_dialogs(prompts, &parent);
    // Starts as a value that neither box uses, so a box that never came up cannot pass for one
    // that did.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    auto record = [&](QMessageBox& box) {
        icon = box.icon();
        text = box.windowTitle() + "|" + box.text();
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        // The click closes the box and lets the blocked prompt return.
        box.button(QMessageBox::Ok)->click();
    };
    {
        // The block ends this watch before the next prompt. If it lived on, it could take the
        // second box for its own still being open.
        WhenBoxOpens watch(record);
        prompts.error_box("Ошибка", "Не удалось открыть файл:\nNo such file");
    }
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(text.toStdString(), "Ошибка|Не удалось открыть файл:\nNo such file");
    {
        WhenBoxOpens watch(record);
        prompts.information_box("Статистика текста", "Строк: 1\n");
    }
    EXPECT_EQ(icon, QMessageBox::Information);
    EXPECT_EQ(text.toStdString(), "Статистика текста|Строк: 1\n");
}

TEST(Prompts, OwnedInformationBoxBelongsToItsOwner) {
    // Two separate widgets, so the parent seen on the box tells whether it came from the call or
    // from the setup.
    QWidget parent, owner;
    Prompts prompts;
    fill_with_qt_dialogs(prompts, &parent);
    QWidget* seen_parent = nullptr;
    QString text;
    {
        WhenBoxOpens watch([&](QMessageBox& box) {
            seen_parent = box.parentWidget();
            text = box.windowTitle() + "|" + box.text();
            EXPECT_EQ(box.icon(), QMessageBox::Information);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
            box.button(QMessageBox::Ok)->click();
        });
        prompts.owned_information_box(&owner, "Поиск", "Совпадений не найдено");
    }
    EXPECT_EQ(seen_parent, &owner);
    EXPECT_EQ(text.toStdString(), "Поиск|Совпадений не найдено");
}

TEST(Prompts, OwnedInformationBoxFollowsAScriptedInformationBox) {
    // Setups written before the owned box existed keep every box scripted.
    QStringList shown;
    Prompts prompts;
    // Has to be set before the dialogs are filled in, which must keep it and route the owned box
    // to it. The hook takes only a title and a text, so the owner is not passed on.
    prompts.information_box = [&](const QString& t, const QString& x) { shown << t + "|" + x; };
    QWidget parent, owner;
    fill_with_qt_dialogs(prompts, &parent);
    prompts.owned_information_box(&owner, "Замена", "Успешно заменено 1 вхождений");
    // No watch is needed: the scripted hook returns at once, and a single entry shows that it was
    // called once.
    EXPECT_EQ(shown, QStringList{"Замена|Успешно заменено 1 вхождений"});
}

}  // namespace
