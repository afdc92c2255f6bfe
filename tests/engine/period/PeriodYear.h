#pragma once
// The engine's fixture year with what the period dialogs need beside it: the program folder's
// settings (Regist), the totals helper, the scripted prompt and the dialogs registered for the
// main menu (released after each test, so no state leaks from one test to the next).
#include "EngineYear.h"

#include "engine/Calc5.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QDate>

#include <functional>

namespace pel::engine {
class TPeriodDialog;
}

namespace enginetest {

// Types a period into the six spin boxes by keys (select, type, Enter).
void typePeriod(pel::engine::TPeriodDialog* d, const QDate& from, const QDate& to);
// Types the six parts as given (they need not make real dates).
void typeParts(pel::engine::TPeriodDialog* d, const QList<int>& parts);

class PeriodYear : public EngineYear {
protected:
    void SetUp() override;
    void TearDown() override;

    // The work head's 自期日 and 至期日.
    QPair<QDate, QDate> workPeriod();
    // A money column of the work kamoku row, as text ("" when empty).
    QString kamokuValue(const QString& code, const QString& column);
    // Slot P<n> / S<n> of the Regist row id (null when none).
    QVariant regist(int id, const QString& slot);
    // 会計期首 and the period of the work head set to the fixture's year.
    void setWorkPeriod(const QDate& from, const QDate& to);
    // Runs fn in another process on the same program folder (so its own work folder beside this
    // one's), with this state but the data folder dataFolder; its exit code (fn may end the
    // process itself with _exit), 3 when fn threw, or -1 when it did not end within a minute.
    int inAnotherProgram(const QString& dataFolder, const std::function<int(pel::core::TDM&)>& fn);

    std::unique_ptr<pel::engine::TCalc5> calc5_;
    pel::engine::TCalc5* previousCalc5_ = nullptr;
    std::unique_ptr<pel::ui::ScopedScript> script;
    pel::ui::ScriptedPrompt& prompt() { return **script; }
};

}  // namespace enginetest
