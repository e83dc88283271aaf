#pragma once

#include <functional>

class QAccessibleEvent;
class TextArea;

// Gives the editing widget of `area` an accessible interface of this program's own, with the
// text, the caret, the selection and the editing of Qt's text interfaces, and reports its
// changes to screen readers. The component's stock interface counts characters from the start of
// the document on every UI update (a Left arrow at the end of 100 MB: 0.6 s); this one counts in
// the component's line index, and only while an accessibility client is active. Edits asked for
// through it are refused while `may_edit` says no (a file being read or written). Call right
// after the adapter is made, before its widget is shown: factories installed later are asked
// first. It holds for as long as `area` lives.
void install_editor_accessibility(TextArea& area, std::function<bool()> may_edit);

// Also hands every event the editing areas send to `hear` (empty: to Qt alone). Qt passes events
// on only where the platform has a bridge of its own, which the offscreen platform of the tests
// has not.
void listen_to_editor_accessibility(std::function<void(QAccessibleEvent&)> hear);
