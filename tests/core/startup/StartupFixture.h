#pragma once
// A program folder as the installer leaves it, data folders of a fiscal year, and helpers that
// answer the start-up's modal dialogs the way a user would.
#include "common/TempDir.h"
#include "common/widgets/Modal.h"
#include "core/dm/DM.h"
#include "core/startup/ui/U_PW.h"
#include "core/startup/ui/U_main.h"
#include "platform/ui/ScriptedPrompt.h"
#include "core/startup/Today.h"

#include <QApplication>
#include <QDate>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace pel::db {
class Database;
}

namespace startup_test {

// The installer's values of the fixture.
inline const QString kDefaultPassword = QStringLiteral("2580");
inline const QString kMasterCode = QStringLiteral("9753");

struct ProgramFolder {
    peltest::TempDir tmp;
    QString dir;
    explicit ProgramFolder(bool withHeadM = true, bool withProgramFile = true);
    // Runs SQL on the program folder's database (a connection of its own).
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
};

struct DataFolderSetup {
    QString stamp = QStringLiteral("Pelmora");
    QDate kisyu = QDate(2024, 4, 1);  // invalid: an empty year
    bool locked = false;
    QDate lockDate = QDate(2025, 5, 31);
};
// A data folder with its tables, departments 0 (total), 1 and 2 (input) and the head row.
void makeDataFolder(const QString& folder, const DataFolderSetup& setup = {});
// Locks the year as データロック does: the last write a locked year takes, so a fixture that fills a
// locked year fills it first and locks it afterwards.
void lockDataFolder(pel::db::Database& d, const QDate& lockDate = QDate(2025, 5, 31));
QVariant dataScalar(const QString& folder, const QString& sql, const QVariantList& params = {});

using peltest::onModal;

// Types `text` at the login prompt for the guard's lifetime.
class LoginAs {
public:
    explicit LoginAs(const QString& text) {
        pel::core::TPW::setAnswerer([text](const QString&) { return text; });
    }
    ~LoginAs() { pel::core::TPW::setAnswerer({}); }
};

// Fixes today's date for the guard's lifetime.
class TodayIs {
public:
    explicit TodayIs(const QDate& d) { pel::core::setToday(d); }
    ~TodayIs() { pel::core::setToday({}); }
};

// The main menu on `dm` after a login with the installer's password and its start-up run, the
// start-up's boxes answered by a script of their own.
inline std::unique_ptr<pel::core::Tmain> startMenu(pel::core::TDM& dm) {
    pel::ui::ScopedScript start;
    LoginAs login(kDefaultPassword);
    auto w = std::make_unique<pel::core::Tmain>(dm);
    w->startSequence();
    return w;
}

// A program folder whose registered year "2024/" is a fresh data folder, the data module on it
// and the main menu started there, as a user finds the program after logging in.
struct MenuOnYear {
    ProgramFolder prog;
    pel::core::ScopedDM dm;
    std::unique_ptr<pel::core::Tmain> w;
    MenuOnYear() : dm(registerYear(prog)), w(startMenu(*dm)) {}

private:
    static QString registerYear(ProgramFolder& p) {
        makeDataFolder(p.dir + QStringLiteral("/2024"));
        p.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
        return p.dir;
    }
};

}  // namespace startup_test
