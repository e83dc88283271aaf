/*
 * Changes nothing, so the dialog keeps Qt's default, the native one.
 */
#include "app/file_dialog_platform.h"

void prepare_file_dialog(QFileDialog&) {}
