#include "app/file_dialog_model.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QSplitter>
#include <QTreeView>
#include <optional>

#include "core/app/file_size_text.h"

namespace {

// Windows reads "*.*" as every file, a name without a dot too; Qt's file system model wants a
// dot. The patterns of `filter` (its text in the last parentheses, as Qt reads it), with each
// "*.*" made "*", if it has one.
std::optional<QStringList> every_file_patterns(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return std::nullopt;
    QStringList patterns =
        filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!patterns.contains(QLatin1String("*.*"))) return std::nullopt;
    patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
    return patterns;
}

// Qt's dialog sets its model's patterns when a filter is chosen (the first one, when the filters
// are set); each of these runs after it.
void list_every_file_for_star_dot_star(QFileDialog& dialog) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model) return;
    const auto apply = [model](const QString& filter) {
        if (const auto patterns = every_file_patterns(filter)) model->setNameFilters(*patterns);
    };
    apply(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, model, apply);
}

// The columns of QFileSystemModel.
constexpr int size_column = 1;
constexpr int type_column = 2;
constexpr int date_column = 3;

}  // namespace

// Null while no source is set or when it is another kind of model; data() then leaves the answer
// to the base class.
QFileSystemModel* RussianFileColumns::files() const {
    return qobject_cast<QFileSystemModel*>(sourceModel());
}

QVariant RussianFileColumns::data(const QModelIndex& index, int role) const {
    QFileSystemModel* model = files();
    if (!model || role != Qt::DisplayRole || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
        case size_column: {
            const QFileInfo info = model->fileInfo(source);
            if (!info.isFile()) return QString();
            return QString::fromStdString(
                file_size_text::format(static_cast<std::uint64_t>(info.size())));
        }
        case type_column: {
            const QFileInfo info = model->fileInfo(source);
            // A drive is a root of the "Компьютер" view (on Linux the single "/").
            if (info.isRoot()) return QStringLiteral("Диск");
            // Tested after isRoot(), since a root is a directory too and would be called a folder.
            if (info.isDir()) return QStringLiteral("Папка");
            // Files carry the MIME type's comment, which the shared MIME database has in
            // Russian for the default locale.
            return QIdentityProxyModel::data(index, role);
        }
        case date_column: {
            const QDateTime modified = model->lastModified(source);
            if (!modified.isValid()) return QString();
            return QLocale(QLocale::Russian, QLocale::Russia)
                .toString(modified, QStringLiteral("dd.MM.yyyy HH:mm"));
        }
        default:
            return QIdentityProxyModel::data(index, role);
    }
}

// The source compares real dates and sizes. Sorted by the text shown, 02.01.2026 would come before
// 21.12.2025.
void RussianFileColumns::sort(int column, Qt::SortOrder order) {
    if (sourceModel()) sourceModel()->sort(column, order);
}

void make_file_dialog_russian(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new RussianFileColumns(&dialog));
    list_every_file_for_star_dot_star(dialog);
    const QFontMetrics metrics = dialog.fontMetrics();

    // The sidebar as wide as its longest entry, with room for the icon and the frame.
    int sidebar_width = 0;
    if (auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
        int widest = 0;
        QAbstractItemModel* places = sidebar->model();
        for (int row = 0; places && row < places->rowCount(); ++row)
            widest = std::max(widest,
                              metrics.horizontalAdvance(places->index(row, 0).data().toString()));
        widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("Компьютер")));
        const int width = widest + sidebar->iconSize().width() + 6 * metrics.averageCharWidth();
        sidebar->setMinimumWidth(width);
        if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
            splitter->setSizes({width, 4 * width});
        sidebar_width = width;
    }
    // Room for "Сценарий Python" and "21.12.2026 05:00" beside the names, and a dialog wide
    // enough to show every column whole.
    int width = 2 * sidebar_width + 30 * metrics.averageCharWidth();
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        const int padding = 3 * metrics.averageCharWidth();
        const QString widest[] = {QStringLiteral("1023 байта"),
                                  QStringLiteral("Текстовый документ"),
                                  QStringLiteral("21.12.2026 05:00")};
        for (int column = size_column; column <= date_column; ++column) {
            const int section =
                std::max(metrics.horizontalAdvance(widest[column - size_column]),
                         metrics.horizontalAdvance(
                             header->model()->headerData(column, Qt::Horizontal).toString())) +
                padding;
            header->resizeSection(column, section);
            width += section;
        }
    }
    dialog.resize(std::max(dialog.width(), width),
                  std::max(dialog.height(), 28 * metrics.height()));
}
