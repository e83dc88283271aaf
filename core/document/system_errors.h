// The program's own words for the failures of the file system a user meets most, so that an
// error box never shows the system's text in another language: one table for both systems.
#pragma once

#include <optional>
#include <string_view>

namespace system_errors {

enum class System { posix, windows };

// The description of the failure `code` (an errno value, or a Windows error code), or nothing
// for a code outside the table: the system's own text is shown then.
std::optional<std::string_view> describe(System system, long code);

}  // namespace system_errors
