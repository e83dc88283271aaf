#include "app/prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <memory>

#include "app/file_dialog_platform.h"

namespace {

const QString file_filters =
    QStringLiteral("Python Files (*.py);;Text Files (*.txt);;All Files (*.*)");

void fill_file_dialogs(Prompts& p, QWidget* parent) {
    if (!p.open_path)
        p.open_path = [parent]() -> std::optional<QString> {
            QFileDialog dialog(parent);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilter(file_filters);
            prepare_file_dialog(dialog);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().first();
        };
    if (!p.save_path)
        p.save_path = [parent]() -> std::optional<QString> {
            // The dialog adds ".py" to a name typed without an extension and asks before it
            // replaces an existing file.
            QFileDialog dialog(parent);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setNameFilter(file_filters);
            dialog.setDefaultSuffix(QStringLiteral("py"));
            prepare_file_dialog(dialog);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().first();
        };
}

void fill_message_boxes(Prompts& p, QWidget* parent) {
    if (!p.owned_information_box) {
        if (p.information_box)
            p.owned_information_box = [box = p.information_box](QWidget*, const QString& title,
                                                                const QString& text) {
                box(title, text);
            };
        else
            p.owned_information_box = [parent](QWidget* owner, const QString& title,
                                               const QString& text) {
                QMessageBox::information(owner ? owner : parent, title, text);
            };
    }
    if (!p.error_box)
        p.error_box = [parent](const QString& title, const QString& text) {
            QMessageBox::critical(parent, title, text);
        };
    if (!p.information_box)
        p.information_box = [parent](const QString& title, const QString& text) {
            QMessageBox::information(parent, title, text);
        };
    if (!p.yes_no_cancel)
        p.yes_no_cancel = [parent](const QString& title, const QString& text) {
            const auto answer = QMessageBox::question(
                parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Yes);
            if (answer == QMessageBox::Yes) return Prompts::Answer::yes;
            if (answer == QMessageBox::No) return Prompts::Answer::no;
            return Prompts::Answer::cancel;
        };
}

// The progress dialog, whose "Отмена", Escape and close button all stop the work alike while it
// can stop, and do nothing once it cannot. QDialog's own Escape only hides a progress dialog
// (Qt 6.4 sends it no close event), so the work would go on, out of sight, to its end.
class ProgressBox : public QProgressDialog {
  public:
    using QProgressDialog::QProgressDialog;

    void set_cancellable(bool on) {
        cancellable = on;
        if (auto* button = findChild<QPushButton*>()) button->setEnabled(on);
        if (auto* escape = findChild<QShortcut*>()) escape->setEnabled(on);
    }

    void reject() override {
        if (cancellable) cancel();
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (cancellable)
            QProgressDialog::closeEvent(event);
        else
            event->ignore();
    }

  private:
    bool cancellable = true;
};

struct ProgressState {
    QPointer<ProgressBox> dialog;
};

void fill_progress(Prompts& p, QWidget* parent) {
    if (p.progress_start && p.progress_step && p.progress_end) return;
    auto state = std::make_shared<ProgressState>();
    p.progress_start = [parent, state](const QString& text) {
        // A file named on the command line is opened before the window is first shown: the
        // window comes up now, with the dialog over it, rather than after the load.
        if (parent && !parent->isVisible()) parent->show();
        auto* dialog = new ProgressBox(parent);
        dialog->setWindowTitle(QStringLiteral("Skerrin"));
        dialog->setLabelText(text);
        dialog->setCancelButtonText(QStringLiteral("Отмена"));
        dialog->setRange(0, 1000);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setWindowModality(Qt::NonModal);
        dialog->setValue(0);
        // Non-modal: a modal dialog would keep the main window's close request from the
        // program, and the work runs beside the event loop anyway.
        dialog->show();
        state->dialog = dialog;
    };
    p.progress_step = [state](int permille, bool cancellable) {
        if (!state->dialog) return true;
        state->dialog->set_cancellable(cancellable);
        state->dialog->setValue(permille);
        return !state->dialog->wasCanceled();
    };
    p.progress_end = [state] { delete state->dialog.data(); };
}

}  // namespace

void fill_with_qt_dialogs(Prompts& p, QWidget* parent) {
    fill_file_dialogs(p, parent);
    fill_message_boxes(p, parent);
    fill_progress(p, parent);
}
