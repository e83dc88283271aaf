// The end of the session with a modified document: the exit guard's question where the session
// manager lets the program ask, and never an end that loses the text silently.
#include "app/session_end.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editor/scintilla.h"
#include "support/fixture.h"

namespace {

using Answer = Prompts::Answer;

struct SessionCase {
    const char* name;
    bool modified;
    bool may_interact;
    std::optional<Answer> answer;  // the answer to the exit question, when it is asked
    bool save_path_given;          // the save dialog's answer, for an untitled document
    bool may_end;
    bool saved_file;
};

class SessionEnd : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionEnd, AsksOrKeepsTheSession) {
    const SessionCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("saved.py");
    EditorFixture f;
    if (c.modified) f.type("текст");
    if (c.answer) f.prompts.answers.push_back(*c.answer);
    if (c.save_path_given) f.prompts.save_paths.push_back(path);

    EXPECT_EQ(may_end_session(f.app(), c.may_interact), c.may_end);
    EXPECT_EQ(f.prompts.questions.size(), c.answer ? 1 : 0);
    if (c.answer) {
        EXPECT_EQ(f.prompts.questions[0],
                  "Выход из Skerrin|Вы хотите сохранить изменения в файле?");
    }
    EXPECT_EQ(QFile::exists(path), c.saved_file);
    if (c.modified) {
        EXPECT_EQ(f.window().isVisible(), !c.may_end);
    }
    if (!c.may_end) {
        EXPECT_EQ(f.area().text(), "текст");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEnd,
    ::testing::Values(
        SessionCase{"saved_ends_without_a_question", false, true, std::nullopt, false, true, false},
        SessionCase{"saved_ends_even_without_interaction", false, false, std::nullopt, false, true,
                    false},
        SessionCase{"modified_without_interaction_keeps_the_session", true, false, std::nullopt,
                    false, false, false},
        SessionCase{"yes_saves_then_ends", true, true, Answer::yes, true, true, true},
        SessionCase{"yes_with_the_save_dialog_cancelled_keeps_it", true, true, Answer::yes, false,
                    false, false},
        SessionCase{"no_ends_without_saving", true, true, Answer::no, false, true, false},
        SessionCase{"cancel_keeps_the_session", true, true, Answer::cancel, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
