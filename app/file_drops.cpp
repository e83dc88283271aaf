#include "app/file_drops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "document/file_names.h"

FileDrops::FileDrops(QObject* owner, std::initializer_list<QWidget*> targets,
                     std::function<void(const QString& path)> open)
    : QObject(owner), open(std::move(open)) {
    for (QWidget* target : targets) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

QString FileDrops::dropped_file(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return file_names::from_url(url);
    return {};
}

bool FileDrops::eventFilter(QObject*, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = dropped_file(drop->mimeData());
    if (path.isEmpty()) {
        // Links that name no local file: the component would take them and do nothing, so
        // they are refused here; text goes on to the component, which inserts it.
        if (drop->mimeData() && drop->mimeData()->hasUrls()) {
            drop->ignore();
            return true;
        }
        return false;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        // The file opens once the drop is over: an error box shown inside the drop would keep
        // the file manager waiting for the end of the drag.
        QTimer::singleShot(0, this, [this, path] { open(path); });
    }
    return true;
}
