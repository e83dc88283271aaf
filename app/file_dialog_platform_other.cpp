/*
 * Hands the dialog to make_file_dialog_russian, which turns the native one off.
 */
#include "app/file_dialog_model.h"
#include "app/file_dialog_platform.h"

void prepare_file_dialog(QFileDialog& dialog) {
    make_file_dialog_russian(dialog);
}
