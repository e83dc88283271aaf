#include "editor/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* editor_interface(const QString& key, QObject* object) {
    if (key == QLatin1String("QsciScintillaBase") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText,
                                     QStringLiteral("Текст документа"));
    return nullptr;
}

}  // namespace

void install_editor_accessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(editor_interface);
}
