/*
 * Answers yes on every call; nothing is probed on Windows.
 */
#include "app/display.h"

bool display_available() {
    return true;
}
