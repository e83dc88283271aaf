// The end of the desktop session (log out, shut down) with a modified document.
#pragma once

class Skerrin;

// Routes QGuiApplication::commitDataRequest to may_end_session, cancelling the end when that
// says no.
void guard_session_end(Skerrin& app);

// Whether the session may end now. A saved document: yes. Otherwise, where the session manager
// lets the program ask, the exit guard's own question runs (Yes saves, No discards, Cancel
// stays), and the answer is whether it closed the window; where it may not ask, no: the
// program keeps the session from ending rather than lose the text without a word.
bool may_end_session(Skerrin& app, bool may_interact);
