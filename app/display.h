#pragma once

// Whether a display can be reached; without one Qt's X11 platform aborts, so the entry says so
// plainly instead.
bool display_available();
