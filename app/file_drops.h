// Files dropped from a file manager onto the window open as Open opens them; any other drop
// (text, a selection dragged inside the editing area) goes on to the widget as before.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class QMimeData;
class QWidget;

class FileDrops : public QObject {
  public:
    // Watches drags over each of `targets` (and takes drops on them); `open` gets the first
    // local file of a drop, after the drop has ended.
    FileDrops(QObject* owner, std::initializer_list<QWidget*> targets,
              std::function<void(const QString& path)> open);

    // The first local file a drop carries, or an empty text when it carries none.
    static QString dropped_file(const QMimeData* data);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> open;
};
