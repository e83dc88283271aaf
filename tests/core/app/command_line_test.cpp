// The command line: the two options, "--" before a file that starts with a dash, and the file
// argument otherwise.
#include "core/app/command_line.h"

#include <gtest/gtest.h>

namespace {

using command_line::Action;

// The arguments come without the program name, so an empty list is a start with nothing given. The
// name becomes part of the test's name and must be unique, in letters, digits and underscores.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    // nullopt means no file was given, which differs from an empty name: {"--"} gives nullopt,
    // {""} gives "".
    std::optional<std::string> file;
};

class CommandLine : public ::testing::TestWithParam<ArgumentsCase> {};

// Both fields are compared, so {"--help", "a.py"} also proves that help drops the file.
TEST_P(CommandLine, Parses) {
    const ArgumentsCase& c = GetParam();
    const command_line::Request request = command_line::parse(c.arguments);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.file, c.file);
}

// The first argument decides. {"a.py", "--help"} opens a.py, and a leading "--" is skipped once,
// so {"--", "--"} opens a file called "--". Options the parser does not know count as file names.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        ArgumentsCase{"none", {}, Action::run, std::nullopt},
        ArgumentsCase{"file", {"a.py"}, Action::run, "a.py"},
        ArgumentsCase{"only_the_first_file", {"a.py", "b.py"}, Action::run, "a.py"},
        ArgumentsCase{"help", {"--help"}, Action::help, std::nullopt},
        ArgumentsCase{"version", {"--version"}, Action::version, std::nullopt},
        ArgumentsCase{"help_before_a_file", {"--help", "a.py"}, Action::help, std::nullopt},
        ArgumentsCase{
            "an_option_after_the_file_is_ignored", {"a.py", "--help"}, Action::run, "a.py"},
        ArgumentsCase{"dash_dash_then_dash_file", {"--", "-notes.txt"}, Action::run, "-notes.txt"},
        ArgumentsCase{"dash_dash_then_help_is_a_file", {"--", "--help"}, Action::run, "--help"},
        ArgumentsCase{"dash_dash_alone", {"--"}, Action::run, std::nullopt},
        ArgumentsCase{"dash_dash_twice", {"--", "--"}, Action::run, "--"},
        ArgumentsCase{"unknown_option_is_a_file", {"--verbose"}, Action::run, "--verbose"},
        ArgumentsCase{"single_dash_is_a_file", {"-"}, Action::run, "-"},
        ArgumentsCase{"toolkit_option_is_a_file", {"-style", "fusion"}, Action::run, "-style"},
        ArgumentsCase{"option_case_matters", {"--HELP"}, Action::run, "--HELP"},
        ArgumentsCase{"empty_argument", {""}, Action::run, ""},
        ArgumentsCase{"cyrillic", {"заметки.txt"}, Action::run, "заметки.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTexts, AreRussianAndEndWithALineBreak) {
    for (const std::string& text :
         {command_line::help_text(), command_line::version_text("1.2.3")}) {
        // Fatal, because back() on an empty string is undefined.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
    }
    // Only fragments are searched for, so the wording around them can change without breaking the
    // test.
    EXPECT_NE(command_line::help_text().find("Использование: skerrin"), std::string::npos);
    EXPECT_NE(command_line::help_text().find("--version"), std::string::npos);
    EXPECT_NE(command_line::version_text("1.2.3").find("версия 1.2.3"), std::string::npos);
}

}  // namespace
