#pragma once

class QFileDialog;

// Readies an open or save dialog before it is shown: on Windows the native dialog, which speaks
// the system's language; elsewhere Qt's own dialog made Russian (make_file_dialog_russian), since
// a native one there would follow the session's locale (English under C.UTF-8).
void prepare_file_dialog(QFileDialog& dialog);
