// What the command line asks for: help, the version, or a run with an optional file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

enum class Action { run, help, version };

struct Request {
    Action action = Action::run;
    std::optional<std::string> file;  // the file to open at start-up, if it exists
};

// `arguments` without the program's name. Only the first argument is an option: "--help" or
// "--version"; "--" makes the next one the file whatever it looks like; anything else is the
// file itself (so "-x" names a file too). Further arguments are ignored.
Request parse(const std::vector<std::string>& arguments);

// The texts printed for "--help" and "--version", in UTF-8, each ending with a line break.
std::string help_text();
std::string version_text(std::string_view version);

}  // namespace command_line
