/*
 * Gives the editing area, the line numbers and the status bar Russian names and descriptions for
 * screen readers. The editing area is labelled on the widget that text_area->widget() returns, so
 * the window's parts must exist before this is called. The status label gets a description only.
 */
#include "app/accessible_names.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QLabel>

#include "app/skerrin.h"
#include "editor/gutter.h"
#include "editor/scintilla.h"

void name_for_screen_readers(Skerrin& app) {
    QWidget* area = app.text_area->widget();
    area->setAccessibleName(QStringLiteral("Текст документа"));
    area->setAccessibleDescription(QStringLiteral("Область правки документа"));
    app.line_numbers->setAccessibleName(QStringLiteral("Номера строк"));
    app.line_numbers->setAccessibleDescription(
        QStringLiteral("Номера строк, видимых в области правки"));
    app.status_bar->setAccessibleName(QStringLiteral("Строка состояния"));
    app.status_bar->setAccessibleDescription(
        QStringLiteral("Строка и столбец курсора, число слов и символов документа"));
    // The label keeps its text as its name, so that it is read as it changes.
    app.status_label->setAccessibleDescription(
        QStringLiteral("Строка и столбец курсора, число слов и символов документа"));
}
