// What Qt's own file dialog shows in its columns, in Russian whatever the system's locale: Qt
// takes sizes and dates from QLocale::system() ("629 bytes", "1.09 KiB", "21 Dec" under C.UTF-8,
// the wrong plural "629 байты" under ru_RU.UTF-8) and has no Russian for "Folder" and "Drive".
#pragma once

#include <QIdentityProxyModel>

class QFileDialog;
class QFileSystemModel;

class RussianFileColumns : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
    // The dialog sorts through its model; the file system model does the sorting itself.
    void sort(int column, Qt::SortOrder order) override;

  private:
    QFileSystemModel* files() const;
};

// Qt's own dialog, made Russian throughout: the columns above, and the sidebar, the columns and
// the dialog wide enough for Russian names ("Компьютер" was cut to "Компь…"). A filter of "*.*"
// lists every file, as it does on Windows (Qt's dialog asks for a dot, which hid "Makefile"
// and "README"); call after the name filters are set.
void make_file_dialog_russian(QFileDialog& dialog);
