/*
 * Implements the department commands and the renumbering that carries a department code through
 * every table that refers to it: chart copies, journal lines, work-folder templates and
 * dictionary, and the ratio table. Add, insert, delete and swap each go through runCommand, which
 * attaches the work folder, opens one transaction, puts the total row's flags back, runs the
 * command with the work alias and commits only an ok result. The ratio table is never altered in
 * place: rebuildRatios renames it aside, creates the new layout and copies the mapped columns
 * across. Insert and delete shift codes one step at a time with RowMove, and swap exchanges two
 * codes through parking values with RowMoveSwp. openDepartments and finishDepartments run their
 * own transactions without the work folder.
 */
#include "masters/bumon/Departments.h"

#include "core/schema/Catalogue.h"
#include "core/schema/RatioTable.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/editor/ChartPush.h"
#include "platform/db/Database.h"


namespace pel::masters {

namespace {

using db::Database;
using db::Params;

const QString kRatios = QStringLiteral("anbunwari");
// Holds the old ratio table during a rebuild; it is dropped both before and after each rebuild.
const QString kScratch = QStringLiteral("TMPTB");

// For example, k = 3 gives "bumon3".
QString ratioColumn(int k) { return QStringLiteral("bumon") + QString::number(k); }

// Quotes each identifier and joins them with commas for an INSERT column list; an empty list gives
// an empty string.
QString quotedList(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out.append(Database::quoteIdent(n));
    return out.join(QLatin1Char(','));
}

// The six fixed columns that every rebuild copies unchanged; CreateAnbunwariTable also counts them
// in its fit check.
QStringList baseRatioColumns() {
    return {QStringLiteral("code"), QStringLiteral("科目名"), QStringLiteral("FlgA"),
            QStringLiteral("FlgB"), QStringLiteral("FlgC"), QStringLiteral("合計")};
}

// The layout of the ratio table for departments 1 … count.
db::TableDef ratioLayout(int count) { return schema::ratioTable(count); }

// Rebuilds the ratio table with `count` department columns, taking `source` columns of the old
// table (positions 1 … into `target` columns).
void rebuildRatios(Database& aaa, int count, const QStringList& targetColumns,
                   const QStringList& sourceColumns) {
    // Clears any table already using the scratch name, so the rename can take that name.
    aaa.dropTable(kScratch);
    const bool had = aaa.tableExists(kRatios);
    if (had) aaa.renameTable(kRatios, kScratch);
    aaa.createTable(ratioLayout(count));
    // With no old table, the new table stays empty and there is nothing to copy.
    if (!had) return;
    // Copies by position: the base columns plus each target column are filled from the base
    // columns plus the matching source column. Ratio columns missing from the target list stay
    // empty.
    aaa.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                 .arg(Database::quoteIdent(kRatios), quotedList(baseRatioColumns() + targetColumns),
                      quotedList(baseRatioColumns() + sourceColumns), Database::quoteIdent(kScratch)));
    aaa.dropTable(kScratch);
}

int highestCode(Database& aaa) {
    // COALESCE gives 0 for an empty BUMON; code 0 (the total row) counts as well.
    return aaa.scalar(QStringLiteral("SELECT COALESCE(MAX(code), 0) FROM BUMON")).toInt();
}

// The work folder attached to the data folder's connection for one command.
class WorkFolder {
public:
    // Attaches only when a folder is given. alias() then returns "wk", and otherwise an empty
    // string, which workTable treats as having no work tables.
    WorkFolder(Database& aaa, const QString& folder) : aaa_(aaa) {
        if (folder.isEmpty()) return;
        aaa_.attach(folder, QString::fromLatin1(Alias));
        attached_ = true;
    }
    ~WorkFolder() {
        if (!attached_) return;
        try {
            // Detach errors are swallowed because a destructor must not throw.
            aaa_.detach(QString::fromLatin1(Alias));
        } catch (const db::DbError&) {
            // The alias goes with the connection; nothing is left pending on it.
        }
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    QString alias() const { return attached_ ? QString::fromLatin1(Alias) : QString(); }
    static constexpr const char* Alias = "wk";

private:
    Database& aaa_;
    bool attached_ = false;
};

// Looks the table up case-insensitively in the attached schema and returns the name as stored,
// qualified and quoted, e.g. "wk"."DMem". It returns empty when there is no work folder or no such
// table, and callers then skip that table.
QString workTable(Database& aaa, const QString& work, const char* name) {
    if (work.isEmpty()) return {};
    const QVariant found = aaa.scalar(
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
            .arg(Database::quoteIdent(work)),
        Params{QString::fromLatin1(name)});
    if (found.isNull()) return {};
    return Database::quoteIdent(work) + QLatin1Char('.') + Database::quoteIdent(found.toString());
}

// The total row (code 0) is no input department and has no level: F1 and F11 empty, F4 0.
// Asked first: a statement that writes renews the year's change mark even when it changes no row.
void keepTotalRow(Database& aaa) {
    // F4 IS NOT 0 is also true for a NULL F4, so a total row with an empty F4 is rewritten to 0.
    if (aaa.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM BUMON WHERE code = 0 AND "
                                  "(F1 IS NOT NULL OR F4 IS NOT 0 OR F11 IS NOT NULL))"))
            .toBool())
        aaa.exec(QStringLiteral("UPDATE BUMON SET F1 = NULL, F4 = 0, F11 = NULL WHERE code = 0"));
}

template <class Body>
DeptResult runCommand(DeptContext& ctx, Body body) {
    try {
        // WorkFolder is built before the transaction, so the transaction ends before the detach in
        // the destructor. The attach happens inside the try, so a failed attach also comes back as
        // a refusal.
        WorkFolder work(ctx.aaa, ctx.workFolder);
        db::Transaction tx(ctx.aaa);
        keepTotalRow(ctx.aaa);
        DeptResult r = body(work.alias());
        // A refused or cancelled body returns without commit, so the transaction ends with none of
        // its writes kept.
        if (r.ok) tx.commit();
        return r;
    } catch (const db::DbError& e) {
        // A locked or read-only folder answers with the layer's own message: nothing was tried.
        if (e.kind() == db::DbError::Kind::ReadOnly) return DeptResult::refused(e.message());
        // Any other database error is shown after the generic "nothing changed" notice.
        return DeptResult::refused(depttext::Failed + QLatin1Char('\n') + e.message());
    }
}

// 部門の新規追加 inside a command.
DeptResult addInside(Database& aaa) {
    // The new code is one past the highest. With codes 0, 1, 2: N = 3 and Pcode = 3, so
    // anbunwariAppend keeps bumon1 and bumon2 and leaves the new bumon3 empty. The ratio table is
    // rebuilt before the BUMON insert, so N counts the rows before the new one.
    const int N = departmentRows(aaa);
    const int Pcode = highestCode(aaa) + 1;
    // The refusal comes before anything is written.
    if (Pcode > MaxDepartmentCode) return DeptResult::refused(depttext::TooMany);
    anbunwariAppend(aaa, Pcode, N);
    aaa.exec(QStringLiteral("INSERT INTO BUMON (code) VALUES (?)"), Params{Pcode});
    // A year that has its chart gives the new department its copy at once, however the screen is
    // left: its budget, openings and vouchers need the accounts before 勘定科目設定 next runs.
    chart::CopyChartToDepartment(aaa, Pcode);
    DeptResult r;
    r.code = Pcode;
    return r;
}

}  // namespace

int departmentRows(Database& aaa) {
    return aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON")).toInt();
}

bool CreateAnbunwariTable(Database& aaa) {
    const int N = departmentRows(aaa);
    // N counts the total row, so N = 4 expects bumon1 … bumon3; an empty BUMON expects no ratio
    // columns.
    const int expected = N > 0 ? N - 1 : 0;
    if (aaa.tableExists(kRatios)) {
        const QList<db::FieldDef> fields = aaa.fields(kRatios);
        // The table fits only when it has exactly the base columns plus one column per department,
        // and each bumonk is present.
        bool fits = fields.size() == baseRatioColumns().size() + expected;
        for (int k = 1; fits && k <= expected; ++k) fits = aaa.hasField(kRatios, ratioColumn(k));
        if (fits) return false;
    }
    // Returns true only when the table thrown away held rows; an empty misfit is rebuilt silently.
    const bool hadRatios = aaa.tableExists(kRatios) && aaa.rowCount(kRatios) > 0;
    aaa.dropTable(kRatios);
    aaa.createTable(ratioLayout(expected));
    return hadRatios;
}

void anbunwariAppend(Database& aaa, int Pcode, int N) {
    QStringList target, source;
    // With N = 3 and Pcode = 2 (old bumon1, bumon2): bumon1 ← bumon1 and bumon3 ← bumon2, and the
    // new bumon2 stays empty. The break stops once every old column has a place.
    for (int k = 1, old = 1; k <= N; ++k) {
        if (k == Pcode) continue;
        if (old > N - 1) break;
        target.append(ratioColumn(k));
        source.append(ratioColumn(old++));
    }
    rebuildRatios(aaa, N, target, source);
}

void anbunwariDelete(Database& aaa, int Pcode, int N) {
    QStringList target, source;
    // With N = 4 (bumon1 … bumon3) and Pcode = 2: bumon1 ← bumon1 and bumon2 ← bumon3; the new
    // table has N − 2 = 2 ratio columns.
    for (int k = 1, to = 1; k <= N - 1; ++k) {
        if (k == Pcode) continue;
        target.append(ratioColumn(to++));
        source.append(ratioColumn(k));
    }
    rebuildRatios(aaa, N - 2, target, source);
}

void anbunwariSwap(Database& aaa, int a1, int a2) {
    // Without a ratio table there is nothing to exchange.
    if (!aaa.tableExists(kRatios)) return;
    const QString c1 = Database::quoteIdent(ratioColumn(a1));
    const QString c2 = Database::quoteIdent(ratioColumn(a2));
    // The right-hand sides read the row as it was, so one statement exchanges the columns.
    aaa.exec(QStringLiteral("UPDATE anbunwari SET %1 = %2, %2 = %1").arg(c1, c2));
}

// Moves every reference from code a to code b and overwrites without checking; callers order the
// moves so that b is already vacant.
void RowMove(Database& aaa, const QString& work, int b, int a, int HeadPM1, int NaitoriMode) {
    const Params p{b, a};
    for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku"})
        aaa.exec(QStringLiteral("UPDATE %1 SET B_ID = ? WHERE B_ID = ?").arg(QString::fromLatin1(t)), p);
    aaa.exec(QStringLiteral("UPDATE denpyou1 SET FlgT = ? WHERE FlgT = ?"), p);
    // Only under mode 1 does FlgW hold a department code; otherwise it is a mark (1, −1).
    if (NaitoriMode == 1) aaa.exec(QStringLiteral("UPDATE denpyou1 SET FlgW = ? WHERE FlgW = ?"), p);
    if (HeadPM1 == 1)
        aaa.exec(QStringLiteral("UPDATE denpyou1 SET SNo = FlgT * 10000 + (SNo % 10000) WHERE FlgT = ?"),
                 Params{b});
    if (const QString t = workTable(aaa, work, "DMemH"); !t.isEmpty())
        aaa.exec(QStringLiteral("UPDATE %1 SET GID = ? WHERE GID = ?").arg(t), p);
    if (const QString t = workTable(aaa, work, "DMem"); !t.isEmpty())
        aaa.exec(QStringLiteral("UPDATE %1 SET GID = :PM1, FlgT = :PM1 WHERE FlgT = :PM2").arg(t),
                 Params::named({{QStringLiteral("PM1"), b}, {QStringLiteral("PM2"), a}}));
    if (const QString t = workTable(aaa, work, "TEKIYOU"); !t.isEmpty())
        aaa.exec(QStringLiteral("UPDATE %1 SET BMNFlg = ? WHERE BMNFlg = ?").arg(t), p);
}

void RowMoveSwp(Database& aaa, const QString& work, int a1, int a2, int HeadPM1, int NaitoriMode) {
    // Parks a1's rows at −1, moves a2's rows into a1, then moves the parked rows to a2, so the two
    // departments' rows never merge.
    auto threeSteps = [&](const QString& sql) {
        aaa.exec(sql, Params{-1, a1});
        aaa.exec(sql, Params{a1, a2});
        aaa.exec(sql, Params{a2, -1});
    };
    for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku"})
        threeSteps(QStringLiteral("UPDATE %1 SET B_ID = ? WHERE B_ID = ?").arg(QString::fromLatin1(t)));
    threeSteps(QStringLiteral("UPDATE denpyou1 SET FlgT = ? WHERE FlgT = ?"));
    if (NaitoriMode == 1) threeSteps(QStringLiteral("UPDATE denpyou1 SET FlgW = ? WHERE FlgW = ?"));
    if (HeadPM1 != 1) return;
    // SNo is unique together with Sub_No. Both departments' vouchers are parked in blocks 100 and
    // 200 first; these lie above any code up to 98, so no intermediate number can collide with the
    // other department's block. The last statement rebuilds each SNo from the swapped FlgT.
    aaa.exec(QStringLiteral("UPDATE denpyou1 SET SNo = 100 * 10000 + (SNo % 10000) WHERE FlgT = ?"), Params{a1});
    aaa.exec(QStringLiteral("UPDATE denpyou1 SET SNo = 200 * 10000 + (SNo % 10000) WHERE FlgT = ?"), Params{a2});
    aaa.exec(QStringLiteral("UPDATE denpyou1 SET SNo = FlgT * 10000 + (SNo % 10000) WHERE FlgT = ? OR FlgT = ?"),
             Params{a1, a2});
    // With vouchers numbered per department the templates and the dictionary follow.
    if (const QString t = workTable(aaa, work, "DMemH"); !t.isEmpty()) {
        const QString sql = QStringLiteral("UPDATE %1 SET GID = ? WHERE GID = ?").arg(t);
        // DMemH parks at 100 rather than −1.
        aaa.exec(sql, Params{100, a1});
        aaa.exec(sql, Params{a1, a2});
        aaa.exec(sql, Params{a2, 100});
    }
    if (const QString t = workTable(aaa, work, "DMem"); !t.isEmpty()) {
        // Each template line keeps FlgT equal to its GID.
        const QString sql = QStringLiteral("UPDATE %1 SET GID = :PM1, FlgT = :PM1 WHERE GID = :PM2").arg(t);
        auto step = [&](int to, int from) {
            aaa.exec(sql, Params::named({{QStringLiteral("PM1"), to}, {QStringLiteral("PM2"), from}}));
        };
        step(100, a1);
        step(a1, a2);
        step(a2, 100);
    }
    if (const QString t = workTable(aaa, work, "TEKIYOU"); !t.isEmpty())
        threeSteps(QStringLiteral("UPDATE %1 SET BMNFlg = ? WHERE BMNFlg = ?").arg(t));
}

// Runs its own transaction without the work folder; database errors are not caught here, unlike in
// the commands.
OpeningResult openDepartments(DeptContext& ctx) {
    OpeningResult result;
    Database& aaa = ctx.aaa;
    db::Transaction tx(aaa);
    result.ratiosRebuilt = CreateAnbunwariTable(aaa);
    const QVariant name = aaa.scalar(QStringLiteral("SELECT COALESCE(Bumonmei, '') FROM BUMON WHERE code = 0"));
    // With COALESCE an existing row never yields null, so null means there is no total row at all.
    if (name.isNull()) {
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei) VALUES (0, ?)"), Params{depttext::Total});
        result.newData = true;
    } else if (name.toString().isEmpty()) {
        aaa.exec(QStringLiteral("UPDATE BUMON SET Bumonmei = ? WHERE code = 0"), Params{depttext::Total});
        result.newData = true;
    }
    // On a working year the total row is left as stored (F11 of 0 is 合計処理's choice, which an
    // opening must not undo): the commands that write the departments put its flags back.
    if (result.newData) keepTotalRow(aaa);
    // A new folder holding only the total row gets department 1.
    if (result.newData && departmentRows(aaa) == 1) addInside(aaa);
    tx.commit();
    return result;
}

DeptResult addDepartment(DeptContext& ctx) {
    // Adding takes a new top code and moves nothing, so the work alias is not used.
    return runCommand(ctx, [&](const QString&) { return addInside(ctx.aaa); });
}

DeptResult insertDepartment(DeptContext& ctx, int Pcode) {
    return runCommand(ctx, [&](const QString& work) {
        Database& aaa = ctx.aaa;
        const int high = highestCode(aaa);
        // Out of range gives ok false and cancelled, with no message.
        if (Pcode < 1 || Pcode > high) {
            DeptResult none;
            none.ok = false;
            none.cancelled = true;
            return none;
        }
        if (high + 1 > MaxDepartmentCode) return DeptResult::refused(depttext::TooMany);
        // With codes 1 … 3 and Pcode 2, references move 4 ← 3 then 3 ← 2, and BUMON follows in the
        // same order.
        anbunwariAppend(aaa, Pcode, departmentRows(aaa));
        // From the top down, so that every code moves into a place already vacated: this keeps
        // the keys (B_ID, code), (SNo, Sub_No) and (GID, ID) unique at every step.
        for (int a = high + 1; a >= Pcode + 1; --a)
            RowMove(aaa, work, a, a - 1, ctx.HeadPM1, ctx.NaitoriMode);
        // BUMON is renumbered only after its references, also from the top down.
        for (int a = high + 1; a >= Pcode + 1; --a)
            aaa.exec(QStringLiteral("UPDATE BUMON SET code = ? WHERE code = ?"), Params{a, a - 1});
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code) VALUES (?)"), Params{Pcode});
        chart::CopyChartToDepartment(aaa, Pcode);
        DeptResult r;
        r.code = Pcode;
        return r;
    });
}

DeptResult deleteDepartment(DeptContext& ctx, int Pcode) {
    return runCommand(ctx, [&](const QString& work) {
        Database& aaa = ctx.aaa;
        const int N = departmentRows(aaa);
        // Two rows means the total row plus one department, and the last department is never
        // deleted.
        if (N <= 2) return DeptResult::refused(depttext::NothingToDelete);
        const int high = highestCode(aaa);
        if (Pcode < 1 || Pcode > high) return DeptResult::refused(depttext::NothingToDelete);
        const Params p{Pcode};
        for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku"})
            aaa.exec(QStringLiteral("DELETE FROM %1 WHERE B_ID = ?").arg(QString::fromLatin1(t)), p);
        aaa.exec(QStringLiteral("DELETE FROM denpyou1 WHERE FlgT = ?"), p);
        // Nothing of the deleted department may pass to the one that takes its code.
        if (ctx.NaitoriMode == 1) aaa.exec(QStringLiteral("UPDATE denpyou1 SET FlgW = 0 WHERE FlgW = ?"), p);
        if (const QString t = workTable(aaa, work, "DMemH"); !t.isEmpty())
            aaa.exec(QStringLiteral("DELETE FROM %1 WHERE GID = ?").arg(t), p);
        if (const QString t = workTable(aaa, work, "DMem"); !t.isEmpty())
            aaa.exec(QStringLiteral("DELETE FROM %1 WHERE GID = ? OR FlgT = ?").arg(t), Params{Pcode, Pcode});
        if (const QString t = workTable(aaa, work, "TEKIYOU"); !t.isEmpty())
            aaa.exec(QStringLiteral("DELETE FROM %1 WHERE BMNFlg = ?").arg(t), p);
        anbunwariDelete(aaa, Pcode, N);
        // From the bottom up, each code into the place just vacated.
        for (int a = Pcode; a < high; ++a) RowMove(aaa, work, a, a + 1, ctx.HeadPM1, ctx.NaitoriMode);
        aaa.exec(QStringLiteral("DELETE FROM BUMON WHERE code = ?"), p);
        for (int a = Pcode; a < high; ++a)
            aaa.exec(QStringLiteral("UPDATE BUMON SET code = ? WHERE code = ?"), Params{a, a + 1});
        return DeptResult{};
    });
}

DeptResult swapDepartments(DeptContext& ctx, const QString& Bum1, const QString& Bum2) {
    // Blank input cancels before any transaction, with ok still true.
    if (Bum1.trimmed().isEmpty() || Bum2.trimmed().isEmpty()) {
        DeptResult r;
        r.cancelled = true;
        return r;
    }
    bool ok1 = false, ok2 = false;
    const int a1 = Bum1.trimmed().toInt(&ok1);
    const int a2 = Bum2.trimmed().toInt(&ok2);
    return runCommand(ctx, [&](const QString& work) {
        Database& aaa = ctx.aaa;
        const int high = highestCode(aaa);
        auto hasCopies = [&](int code) {
            return aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM Mkamoku WHERE B_ID = ?"), Params{code}).toInt() > 0;
        };
        // Refuses non-numbers, equal codes, codes outside 1 … high, and a department without its
        // chart copy in Mkamoku.
        if (!ok1 || !ok2 || a1 == a2 || a1 < 1 || a2 < 1 || a1 > high || a2 > high ||
            !hasCopies(a1) || !hasCopies(a2))
            return DeptResult::refused(depttext::CannotSwap);
        anbunwariSwap(aaa, a1, a2);
        RowMoveSwp(aaa, work, a1, a2, ctx.HeadPM1, ctx.NaitoriMode);
        // The BUMON codes change places through −1, like the references.
        aaa.exec(QStringLiteral("UPDATE BUMON SET code = -1 WHERE code = ?"), Params{a1});
        aaa.exec(QStringLiteral("UPDATE BUMON SET code = ? WHERE code = ?"), Params{a1, a2});
        aaa.exec(QStringLiteral("UPDATE BUMON SET code = ? WHERE code = -1"), Params{a2});
        return DeptResult{};
    });
}

DeptResult finishDepartments(DeptContext& ctx, bool newDataFlag, const QString& templateDir,
                             const std::function<bool()>& confirmTemplate) {
    Database& aaa = ctx.aaa;
    try {
        db::Transaction tx(aaa);
        if (newDataFlag) {
            // On a new folder, a department with neither level nor name is dropped, and the rest
            // are closed up in ascending order: codes 1, 3, 4 become 1, 2, 3, each moving into a
            // code already free.
            aaa.exec(QStringLiteral("DELETE FROM BUMON WHERE code > 0 AND F4 IS NULL AND Bumonmei IS NULL"));
            const QList<QVariantList> codes =
                aaa.rows(QStringLiteral("SELECT code FROM BUMON WHERE code > 0 ORDER BY code"));
            int next = 1;
            for (const QVariantList& c : codes) {
                const int code = c.first().toInt();
                if (code != next)
                    aaa.exec(QStringLiteral("UPDATE BUMON SET code = ? WHERE code = ?"), Params{next, code});
                ++next;
            }
        }
        // A folder left with no department gets code 1 before the level check.
        if (departmentRows(aaa) <= 1 ||
            aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE code > 0")).toInt() == 0)
            aaa.exec(QStringLiteral("INSERT INTO BUMON (code) VALUES (1)"));
        // COALESCE makes an empty F4 count as missing; the first such department refuses with its
        // code, and the transaction is not committed.
        const QVariant missing = aaa.scalar(QStringLiteral(
            "SELECT code FROM BUMON WHERE code > 0 AND COALESCE(F4, 0) <= 0 ORDER BY code LIMIT 1"));
        if (!missing.isNull())
            return DeptResult::refused(QString::number(missing.toInt()) + depttext::NoLevelSuffix);
        CreateAnbunwariTable(aaa);
        keepTotalRow(aaa);
        // The chart template is copied only into a folder whose kamoku is empty; declining the
        // question cancels.
        if (aaa.rowCount(QStringLiteral("kamoku")) == 0) {
            if (confirmTemplate && !confirmTemplate()) {
                DeptResult r;
                r.ok = false;
                r.cancelled = true;
                return r;
            }
            chart::CopyTemplateChart(templateDir, aaa);
        }
        // This marks every row, the total row included.
        aaa.exec(QStringLiteral("UPDATE BUMON SET F12 = 1, F3 = NULL"));
        tx.commit();
    } catch (const db::DbError& e) {
        // Errors here show only the database layer's message.
        return DeptResult::refused(e.message());
    }
    DeptResult r;
    r.message = depttext::NextChart;
    return r;
}

}  // namespace pel::masters
