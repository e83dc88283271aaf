#include "app/prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

const QString file_filters =
    QStringLiteral("Python Files (*.py);;Text Files (*.txt);;All Files (*.*)");

void fill_file_dialogs(Prompts& p, QWidget* parent) {
    if (!p.open_path)
        p.open_path = [parent]() -> std::optional<QString> {
            const QString path =
                QFileDialog::getOpenFileName(parent, QString(), QString(), file_filters);
            if (path.isEmpty()) return std::nullopt;
            return path;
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

}  // namespace

void fill_with_qt_dialogs(Prompts& p, QWidget* parent) {
    fill_file_dialogs(p, parent);
    fill_message_boxes(p, parent);
}
