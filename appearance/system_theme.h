// The light/dark preference of the desktop, read from the platform each time it is asked for, so a
// change made while the editor runs is seen at the next call.
#pragma once

#include <string>

#include "core/appearance/system_theme_rules.h"

// "light" or "dark". Never blocks for long, never shows or logs anything; every failure reads as
// "dark".
std::string read_system_theme();
