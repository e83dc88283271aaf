#include "app/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <memory>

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

// While a progress dialog is up, the program's other windows take no input, yet they repaint
// and hear a close request (a modal dialog would keep that from the main window).
class InputOnlyForProgress : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu: {
                auto* widget = qobject_cast<QWidget*>(watched);
                return !(widget && qobject_cast<QProgressDialog*>(widget->window()));
            }
            default:
                return false;
        }
    }
};

struct ProgressState {
    QPointer<QProgressDialog> dialog;
    std::unique_ptr<InputOnlyForProgress> filter;
};

void fill_progress(Prompts& p, QWidget* parent) {
    if (p.progress_start && p.progress_step && p.progress_end) return;
    auto state = std::make_shared<ProgressState>();
    p.progress_start = [parent, state](const QString& text) {
        // A file named on the command line is opened before the window is first shown: the
        // window comes up now, with the dialog over it, rather than after the load.
        if (parent && !parent->isVisible()) parent->show();
        auto* dialog = new QProgressDialog(parent);
        dialog->setWindowTitle(QStringLiteral("Skerrin"));
        dialog->setLabelText(text);
        dialog->setCancelButtonText(QStringLiteral("Отмена"));
        dialog->setRange(0, 1000);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setWindowModality(Qt::NonModal);
        dialog->setValue(0);
        dialog->show();
        state->dialog = dialog;
        state->filter = std::make_unique<InputOnlyForProgress>();
        qApp->installEventFilter(state->filter.get());
        QCoreApplication::processEvents();
    };
    p.progress_step = [state](int permille, bool cancellable) {
        if (!state->dialog) return true;
        if (auto* cancel = state->dialog->findChild<QPushButton*>())
            cancel->setEnabled(cancellable);
        state->dialog->setValue(permille);
        QCoreApplication::processEvents();
        return !state->dialog->wasCanceled();
    };
    p.progress_end = [state] {
        state->filter.reset();
        delete state->dialog.data();
    };
}

}  // namespace

void fill_with_qt_dialogs(Prompts& p, QWidget* parent) {
    fill_file_dialogs(p, parent);
    fill_message_boxes(p, parent);
    fill_progress(p, parent);
}
