#include "app/session_end.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QSessionManager>

#include "app/skerrin.h"

bool may_end_session(Skerrin& app, bool may_interact) {
    if (app.document_is_saved()) return true;
    if (!may_interact) return false;
    app.confirm_exit();
    // The session cannot wait for the event loop: a save the guard started ends here.
    app.documents->finish_now();
    return !app.root->isVisible();
}

void guard_session_end(Skerrin& app) {
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, app.context.get(),
                     [&app](QSessionManager& manager) {
                         // Asking for permission is what makes the session manager wait for
                         // the answer; release hands the session back once it is given.
                         const bool may_interact =
                             !app.document_is_saved() && manager.allowsInteraction();
                         const bool may_end = may_end_session(app, may_interact);
                         if (may_interact) manager.release();
                         if (!may_end) manager.cancel();
                     });
}
