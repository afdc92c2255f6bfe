// A full disk in every command that writes a year: the voucher save, the voucher CSV import, the
// statements and ledger runs, the renumbering, the budget, the department export and the new
// year. Each is told that the disk is full in the program's words (never the engine's text or
// the statement), and nothing of it is stored: every table of the folders it writes is as before.
#include "EngineYear.h"

#include "common/FullDisk.h"
#include "core/dm/SharedState.h"
#include "core/schema/Catalogue.h"
#include "core/startup/InstallSettings.h"
#include "core/startup/NewYearRecord.h"
#include "engine/EngineError.h"
#include "journal/Voucher.h"
#include "journal/VoucherWrite.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "migration/NewYear.h"
#include "migration/transfer/DepartmentTransfer.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/budget/Budget.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <limits>

using namespace pel;
using pel::db::Database;

namespace {

// What every command says when the disk had no room, derived from the words the work journal's
// build already uses: the disk is full, the data was not written, free space and run again.
const QString kFull = QStringLiteral("ディスクに空きがないため、データを書き込めませんでした。"
                                     "ディスクの空きを増やしてから、もう一度実行してください。");

// Every row of every table of a folder's database, as text, sorted: read through a connection of
// its own, so that what is compared is what the file holds.
QStringList tablesOf(const QString& folder) {
    Database d;
    db::OpenOptions ro;
    ro.readOnly = true;
    ro.create = false;
    d.open(folder, ro);
    QStringList out;
    for (const QVariantList& t : d.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString table = t[0].toString();
        QStringList rows;
        for (const QVariantList& r : d.rows(QStringLiteral("SELECT * FROM %1").arg(Database::quoteIdent(table)))) {
            QStringList cells;
            for (const QVariant& v : r) cells << (v.isNull() ? QStringLiteral("-") : v.toString());
            rows << table + ": " + cells.join('|');
        }
        rows.sort();
        out << table + QStringLiteral(" (%1)").arg(rows.size()) << rows;
    }
    return out;
}

// The message a screen shows for what the command threw (the tool runner's, the period dialog's,
// the budget's and the new year's boxes show these texts as they are); empty when nothing was.
QString shownFor(const std::function<void()>& command) {
    try {
        command();
    } catch (const db::DbError& e) {
        return e.message();
    } catch (const engine::EngineError& e) {
        return e.message();
    } catch (const journal::ToolError& e) {
        return e.message();
    }
    return {};
}

class FullDiskRun : public enginetest::EngineYear {
protected:
    void SetUp() override {
        EngineYear::SetUp();
        Database& hm = (*dm)->HM();
        for (const db::TableDef& def : schema::catalogue(schema::Folder::Program)) hm.createTable(def);
        core::ensureSettingsTable(hm);  // as the installer leaves it
        hm.exec("INSERT INTO headM(PathName1) VALUES('2024/')");
        hm.exec("INSERT INTO PathRec(No, 会計年度, データパス名) VALUES(3, '2024 年度会計', '2024/')");
        www().exec("INSERT INTO head(自期日, 至期日) VALUES('2024-04-01', '2025-03-31')");
        st().HeadPM1 = 0;
        select(2);
    }
    QString dataFolder() const { return tmp.sub("2024"); }
    QString workFolder() const { return tmp.sub("WKData"); }
    QString otherFolder() const { return tmp.sub("other"); }
    QString journalOf(const QString& folder) const { return folder + "/tables.db-journal"; }

    // A voucher of department 2 as the entry screen hands it to the save.
    QString saveVoucher() {
        core::SharedState s;
        s.KisyuDate = QDate(2024, 4, 1);
        s.MaxGyou = 20;
        s.DenpyoFlg = 1;
        journal::VoucherState v;
        v.DenpyoBumonNo = 2;
        v.DenpyoBumonCode = "2";
        s.DenpyoNo = journal::NextDenpyoNo(aaa(), 2, 0);
        journal::VoucherInput in;
        in.year = "2024";
        in.month = "6";
        in.day = "1";
        in.grid.resize(s.MaxGyou);
        for (int k = 0; k < s.MaxGyou; ++k) in.grid[k].SuB_No = k + 1;
        in.grid[0].LCode = "52000";
        in.grid[0].RCode = "21100";
        in.grid[0].Lkingaku = in.grid[0].Rkingaku = "500";
        in.grid[0].flgT = "2";
        in.grid[0].tekiyou1 = QStringLiteral("教材");
        const journal::WriteResult r = journal::VoucherWriter(aaa(), s, v).write(in);
        return r.written() ? QString() : r.message;
    }
};

// Each command once with no room left where it writes: the file named cannot grow by a byte, as
// on a disk that is full (the journal of a folder: the first thing a write of it puts on disk).
TEST_F(FullDiskRun, EveryCommandSaysTheDiskIsFullAndWritesNothing) {
    const QString journalCsv = QStringLiteral(
        "\"伝票番号\",\"枝番号\",\"日付\",\"借方code\",\"貸方code\",\"借方補助科目code\",\"貸方補助科目code\",\"借方金額\","
        "\"貸方金額\",\"摘要名１\",\"摘要名２\",\"借方消費税F\",\" 貸方消費税F\",\"部門区分\",\"決算整理伝票F\","
        "\"未決済伝票F\",\"消費税区分\",\"FlgX\"\r\n"
        "20100,1,\"2024/06/01\",\"52000\",\"21100\",\"\",\"\",500,500,\"教材\",\"\",,,2,,,,\r\n");
    const QString staging = tmp.sub("2025") + migration::kNewYearStagingSuffix;
    const migration::TransferContext ctx{tmp.path(), workFolder(), "Pelmora", {}};
    aaa().exec("UPDATE BUMON SET F15 = 1 WHERE code = 2");
    struct Case {
        const char* name;
        QString full;            // the file that finds no room
        QStringList folders;     // the folders whose tables must stay as they were
        std::function<QString()> command;  // the message the user is shown
        QString message;
    };
    const Case cases[] = {
        {"VoucherSave", journalOf(dataFolder()), {dataFolder()}, [&] { return saveVoucher(); }, kFull},
        {"VoucherCsvImport", journalOf(dataFolder()), {dataFolder()},
         [&] {
             return shownFor([&] {
                 journal::importVoucherCsv(aaa(), text::toCp932(journalCsv),
                                           {journal::CsvImportMode::Overwrite, 0, "2", 2, 20});
             });
         },
         kFull},
        {"StatementsRun", journalOf(workFolder()), {dataFolder(), workFolder()},
         [&] { return shownFor([&] { runForm(core::PeriodForm::Kikan, QDate(2024, 4, 1), QDate(2025, 3, 31)); }); },
         kFull},
        {"LedgerPeriodRun", journalOf(workFolder()), {dataFolder(), workFolder()},
         [&] { return shownFor([&] { runForm(core::PeriodForm::Kikan1B, QDate(2024, 4, 1), QDate(2024, 9, 30)); }); },
         kFull},
        {"Renumbering", journalOf(dataFolder()), {dataFolder()},
         [&] { return shownFor([&] { journal::renumberVouchers(aaa(), 1); }); }, kFull},
        {"BudgetRecalculation", journalOf(dataFolder()), {dataFolder()},
         [&] {
             return shownFor([&] {
                 budget::recalcBudget(aaa(), 2, budget::BudgetChart::Activity, budget::budgetTicks(aaa()));
             });
         },
         QStringLiteral("予算の計算ができませんでした。変更は取り消されました。\n") + kFull},
        // Exported once with room; the second export, of changed data, finds none.
        {"DepartmentExport", journalOf(otherFolder()), {dataFolder(), otherFolder()},
         [&] {
             return shownFor([&] { migration::exportDepartments(aaa(), otherFolder(), {0, 2}, ctx); });
         },
         kFull},
        // The copy of the year into the new year's staging folder finds no room.
        {"NewYearCopy", staging + "/tables.db", {dataFolder(), tmp.path()},
         [&] { return migration::runNewYear(**dm, calc(), {"2025", QDate(2025, 3, 31), nullptr, {}}).message; },
         migration::newYearFailedMessage(kFull)},
        // The run's record in the program folder, the first thing it writes, finds no room.
        {"NewYearRecord", journalOf(tmp.path()), {dataFolder(), tmp.path()},
         [&] { return migration::runNewYear(**dm, calc(), {"2025", QDate(2025, 3, 31), nullptr, {}}).message; },
         migration::newYearFailedMessage(kFull)},
    };
    migration::exportDepartments(aaa(), otherFolder(), {0, 2}, ctx);
    aaa().exec("UPDATE denpyou1 SET tekiyou1 = '変更後' WHERE FlgT = 2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pel::ui::ScopedScript prompt;
        QList<QStringList> before;
        for (const QString& f : c.folders) before << tablesOf(f);
        QString shown;
        {
            peltest::FullDisk disk(std::numeric_limits<qint64>::max(), c.full.toStdString());
            // The folders are opened again on the disk that fills up (the program folder at its
            // next use).
            (*dm)->closeData();
            (*dm)->HM().close();
            (*dm)->DataPath();
            peltest::FullDisk::limitTo(0);
            shown = c.command();
            EXPECT_GT(peltest::FullDisk::refused(), 0) << "the disk never filled up";
            peltest::FullDisk::limitTo(std::numeric_limits<qint64>::max());
            (*dm)->closeData();
            (*dm)->HM().close();
        }
        (*dm)->DataPath();
        EXPECT_EQ(shown, c.message);
        EXPECT_FALSE(shown.contains("database or disk is full") || shown.contains('['));
        for (qsizetype i = 0; i < c.folders.size(); ++i) EXPECT_EQ(tablesOf(c.folders[i]), before[i]) << c.folders[i].toStdString();
        EXPECT_FALSE(QFileInfo::exists(staging));
        EXPECT_FALSE(QFileInfo::exists(tmp.sub("2025")));
        EXPECT_TRUE(prompt->texts().isEmpty()) << prompt->texts().join('\n').toStdString();
    }

    // A first export into a new folder that finds no room leaves nothing there: an empty
    // tables.db would later pass for a data folder.
    const QString fresh = tmp.sub("fresh");
    QString shown;
    {
        peltest::FullDisk disk(std::numeric_limits<qint64>::max(), (fresh + "/tables.db").toStdString());
        peltest::FullDisk::limitTo(0);
        shown = shownFor([&] { migration::exportDepartments(aaa(), fresh, {0, 2}, ctx); });
        EXPECT_GT(peltest::FullDisk::refused(), 0) << "the disk never filled up";
        peltest::FullDisk::limitTo(std::numeric_limits<qint64>::max());
    }
    EXPECT_EQ(shown, kFull);
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

}  // namespace
