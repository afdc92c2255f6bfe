#include "app/Application.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/Progress.h"
#include "platform/ui/Prompt.h"

#include <QScreen>
#include <QWidget>

namespace pel::app {

QString errorBoxText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        return e.message();
    } catch (const Cancelled&) {
        return cancelledMessage();
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what()).trimmed();
        return what.isEmpty() ? kUnexpectedError : kUnexpectedError + QLatin1Char('\n') + what;
    } catch (...) {
    }
    return kUnexpectedError;
}

void sizeMaximisedWindow(QWidget* window) {
    if (!window || !window->isWindow() || !(window->windowState() & Qt::WindowMaximized)) return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (window->geometry() == area) return;
    window->setGeometry(area);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        // The show event reaches a window before its platform window is mapped.
        if (event->type() == QEvent::Show && receiver->isWidgetType())
            sizeMaximisedWindow(static_cast<QWidget*>(receiver));
        return QApplication::notify(receiver, event);
    } catch (...) {
        recover(std::current_exception());
        return false;
    }
}

void Application::recover(std::exception_ptr error) {
    ++failures_;
    // Transactions held by guards were rolled back while the exception left the handler; one
    // begun by hand would keep its tables locked and its half-written rows until the next commit.
    if (databases_) {
        for (db::Database* d : databases_()) {
            if (!d || !d->isOpen() || !d->inTransaction()) continue;
            try {
                d->exec(QStringLiteral("ROLLBACK"));
            } catch (...) {
                // Nothing more can be undone; the error box below still tells the user.
            }
        }
    }
    // The box may itself fail (no window can be shown): the program must still not end here.
    try {
        ui::Prompt::error(errorBoxText(error), activeModalWidget() ? activeModalWidget() : activeWindow());
    } catch (...) {
    }
}

}  // namespace pel::app
