#pragma once
// The program's application object: the one place where an exception that a handler let escape
// (a database error in a button's slot, say) ends. Instead of leaving the event loop and ending
// the process with whatever the user typed, the error is shown as a Japanese error box through
// Prompt, every database that the handler left inside a transaction is rolled back, and the
// program keeps running with its windows as they were.
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

class QWidget;

namespace pel::db {
class Database;
}

namespace pel::app {

// The text of the error box for a caught exception: a database error's own message (written for
// the user), the notice of work the user stopped, otherwise a general notice with what the
// exception says.
QString errorBoxText(std::exception_ptr error);

inline const QString kUnexpectedError = QStringLiteral("予期しないエラーが発生しました。");

// A window that opens maximised takes the available area of its screen as its size before it is
// shown, then is maximised: where no window manager applies the state (or one ignores it) the
// screen still fills the display instead of keeping the size it had before its controls existed.
// Every window passes here when it is shown, so no screen has to do it itself.
void sizeMaximisedWindow(QWidget* window);

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    // The databases whose open transaction a failed handler leaves behind (the data module's
    // folders); asked at each failure, so folders opened later are included.
    using DatabaseList = std::function<std::vector<db::Database*>()>;
    void setDatabases(DatabaseList fn) { databases_ = std::move(fn); }

    bool notify(QObject* receiver, QEvent* event) override;

    // How many handler failures were caught since start.
    int failures() const { return failures_; }

private:
    void recover(std::exception_ptr error);

    DatabaseList databases_;
    int failures_ = 0;
};

}  // namespace pel::app
