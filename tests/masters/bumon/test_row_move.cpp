// Renumbering departments: insert, delete and swap carried through the chart copies, the journal,
// the work folder's templates and dictionary and the ratio columns, in both voucher numberings and
// both meanings of FlgW; refusals and failures write nothing.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "masters/bumon/Departments.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>

using namespace pel;
using masters::DeptContext;
using masters::DeptResult;

namespace {

using db::Database;
using db::Params;

// Three departments A, B, C (codes 1-3) beside the total, each with one row in every table
// keyed by the department. FlgW of a voucher: under mode 1 the counterpart (A↔C, B→A), otherwise
// the mark 1.
struct Folder {
    peltest::TempDir tmp;
    Database aaa;
    // Path of the work folder holding the voucher templates (DMemH, DMem) and the dictionary
    // (TEKIYOU).
    QString work;

    // With HeadPM1 1, vouchers are numbered per department as code × 10000 + 1; otherwise by the
    // code alone. With NaitoriMode 1, FlgW stores the counterpart department's code; otherwise it
    // stores 1.
    Folder(int HeadPM1, int NaitoriMode) {
        aaa.open(tmp.sub(QStringLiteral("data"), true));
        for (const char* t : {"BUMON", "Mkamoku", "Mkamoku2", "Mhojokamoku", "denpyou1", "kamoku",
                              "kamoku2", "kamoku3", "hojokamoku"})
            aaa.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
        work = tmp.sub(QStringLiteral("WKData"), true);
        Database www;
        www.open(work);
        for (const char* t : {"DMemH", "DMem", "TEKIYOU"})
            www.createTable(schema::table(schema::Folder::Work, QString::fromLatin1(t)));
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F4) VALUES (0, '合　計', 0)"));
        // Counterparts used when NaitoriMode is 1: A points to C, while B and C point to A.
        const QMap<int, int> counterpart = {{1, 3}, {2, 1}, {3, 1}};
        for (int k = 1; k <= 3; ++k) {
            const QString n = QString(QChar(u'A' + k - 1));
            aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (?, ?, 1, 1)"), Params{k, n});
            // For department 2 this gives SNo 20001 under HeadPM1 1, and 2 otherwise.
            const int sno = HeadPM1 == 1 ? k * 10000 + 1 : k;
            const int w = NaitoriMode == 1 ? counterpart[k] : 1;
            aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, FlgT, FlgW, tekiyou1) VALUES (?, 1, ?, ?, ?)"),
                     Params{sno, k, w, n});
            // Every work-folder row carries the department's code (GID, FlgT, BMNFlg) and its
            // letter, so each row can be traced after a move.
            www.exec(QStringLiteral("INSERT INTO DMemH (GID, ID, Name) VALUES (?, 1, ?)"), Params{k, n});
            www.exec(QStringLiteral("INSERT INTO DMem (GID, SNo, Sub_No, FlgT, tekiyou1) VALUES (?, 1, 1, ?, ?)"),
                     Params{k, k, n});
            www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名, BMNFlg) VALUES ('42210', '', ?, ?, ?)"),
                     Params{k, n, k});
        }
        // B_ID 0, 999 and 1000 are rows that no renumbering may move. Their names are their own
        // numbers, giving state lines such as Mkamoku 999 999.
        for (int k : {0, 1, 2, 3, 999, 1000}) {
            const QString n = k >= 1 && k <= 3 ? QString(QChar(u'A' + k - 1)) : QString::number(k);
            aaa.exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, 科目名) VALUES (?, '41010', ?)"), Params{k, n});
            aaa.exec(QStringLiteral("INSERT INTO Mkamoku2 (B_ID, SNo, 科目名) VALUES (?, 20, ?)"), Params{k, n});
            aaa.exec(QStringLiteral("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, 補助科目名) VALUES (?, '21010', '101', ?)"),
                     Params{k, n});
        }
        // The ratio table gets bumon1 to bumon3. The ratios 100, 200 and 700 differ so that each
        // one shows which column it moved to.
        masters::CreateAnbunwariTable(aaa);
        aaa.exec(QStringLiteral("INSERT INTO anbunwari (code, 科目名, FlgB, 合計, bumon1, bumon2, bumon3) "
                                "VALUES ('42210', '消耗品費', 2, 1000, 100, 200, 700)"));
    }
    DeptContext context(int HeadPM1, int NaitoriMode) { return DeptContext{aaa, work, HeadPM1, NaitoriMode}; }

    // Every table keyed by a department, one line a row, in key order.
    QStringList state() {
        QStringList out;
        auto dump = [&](Database& db, const QString& label, const QString& sql) {
            for (const QVariantList& row : db.rows(sql)) {
                QStringList cells;
                // Empty cells print as -, so a null column, such as the inserted department's
                // ratio, stays visible in the line.
                for (const QVariant& v : row) cells.append(v.isNull() ? QStringLiteral("-") : v.toString());
                out.append(label + QLatin1Char(' ') + cells.join(QLatin1Char(' ')));
            }
        };
        dump(aaa, QStringLiteral("BUMON"), QStringLiteral("SELECT code, Bumonmei FROM BUMON ORDER BY code"));
        for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku"}) {
            const QString name = t == QStringLiteral("Mhojokamoku") ? QStringLiteral("補助科目名") : QStringLiteral("科目名");
            dump(aaa, QString::fromLatin1(t),
                 QStringLiteral("SELECT B_ID, %1 FROM %2 ORDER BY B_ID").arg(name, QString::fromLatin1(t)));
        }
        dump(aaa, QStringLiteral("denpyou1"), QStringLiteral("SELECT SNo, FlgT, FlgW, tekiyou1 FROM denpyou1 ORDER BY SNo"));
        // The ratio columns are read from the table itself, so columns added or dropped by a move
        // show up. The single ratio row needs no ordering.
        QStringList ratioColumns;
        for (const db::FieldDef& f : aaa.fields(QStringLiteral("anbunwari")))
            if (f.name.startsWith(QStringLiteral("bumon"))) ratioColumns.append(f.name);
        dump(aaa, QStringLiteral("anbunwari"),
             QStringLiteral("SELECT code, %1 FROM anbunwari").arg(ratioColumns.join(QLatin1Char(','))));
        // The work folder is opened on its own connection each time the state is taken.
        Database www;
        www.open(work);
        dump(www, QStringLiteral("DMemH"), QStringLiteral("SELECT GID, Name FROM DMemH ORDER BY GID"));
        dump(www, QStringLiteral("DMem"), QStringLiteral("SELECT GID, FlgT, tekiyou1 FROM DMem ORDER BY GID"));
        dump(www, QStringLiteral("TEKIYOU"), QStringLiteral("SELECT BMNFlg, 摘要名 FROM TEKIYOU ORDER BY BMNFlg"));
        return out;
    }
};

// Joins lines with newlines so that a failed comparison prints one table row per line.
QString joined(const QStringList& l) { return l.join(QLatin1Char('\n')); }

}  // namespace

TEST(RowMove, InsertAtTwoWithNumberingPerDepartmentAndCounterpartCodes) {
    Folder f(1, 1);
    DeptContext ctx = f.context(1, 1);
    // Inserting at 2 moves B to 3 and C to 4. The new department 2 has no name, no chart copies
    // and an empty ratio column.
    const DeptResult r = masters::insertDepartment(ctx, 2);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.code, 2);
    // Voucher numbers follow the new codes (B goes from 20001 to 30001). A's FlgW counterpart C
    // goes from 3 to 4, and the work rows of B and C move to 3 and 4.
    const QStringList expected = {
        "BUMON 0 合　計", "BUMON 1 A", "BUMON 2 -", "BUMON 3 B", "BUMON 4 C",
        "Mkamoku 0 0", "Mkamoku 1 A", "Mkamoku 3 B", "Mkamoku 4 C", "Mkamoku 999 999", "Mkamoku 1000 1000",
        "Mkamoku2 0 0", "Mkamoku2 1 A", "Mkamoku2 3 B", "Mkamoku2 4 C", "Mkamoku2 999 999", "Mkamoku2 1000 1000",
        "Mhojokamoku 0 0", "Mhojokamoku 1 A", "Mhojokamoku 3 B", "Mhojokamoku 4 C", "Mhojokamoku 999 999",
        "Mhojokamoku 1000 1000",
        "denpyou1 10001 1 4 A", "denpyou1 30001 3 1 B", "denpyou1 40001 4 1 C",
        "anbunwari 42210 100 - 200 700",
        "DMemH 1 A", "DMemH 3 B", "DMemH 4 C",
        "DMem 1 1 A", "DMem 3 3 B", "DMem 4 4 C",
        "TEKIYOU 1 A", "TEKIYOU 3 B", "TEKIYOU 4 C",
    };
    EXPECT_EQ(joined(f.state()).toStdString(), joined(expected).toStdString());
}

// Every operation under both numberings and both meanings of FlgW, against the rule that each
// department's rows follow its code: `moved` maps old codes to new ones (absent: deleted).
TEST(RowMove, InsertDeleteSwapUnderBothNumberingsAndModes) {
    struct Op {
        const char* name;
        std::function<DeptResult(DeptContext&)> run;
        QMap<int, int> moved;
        bool worksFollow;  // templates and dictionary follow (a swap moves them only per department)
    };
    // moved maps each old code to its new one. Insert shifts 2 and 3 up; delete 2 drops B and
    // brings C down to 2; swap exchanges 1 and 3.
    const Op ops[] = {
        {"insert at 2", [](DeptContext& c) { return masters::insertDepartment(c, 2); }, {{1, 1}, {2, 3}, {3, 4}}, true},
        {"delete 2", [](DeptContext& c) { return masters::deleteDepartment(c, 2); }, {{1, 1}, {3, 2}}, true},
        {"swap 1 and 3", [](DeptContext& c) { return masters::swapDepartments(c, QStringLiteral("1"), QStringLiteral("3")); },
         {{1, 3}, {2, 2}, {3, 1}}, false},
    };
    const QMap<int, int> counterpart = {{1, 3}, {2, 1}, {3, 1}};
    for (const Op& op : ops) {
        for (int pm1 : {0, 1}) {
            for (int mode : {0, 1}) {
                SCOPED_TRACE(std::string(op.name) + " HeadPM1 " + std::to_string(pm1) + " mode " + std::to_string(mode));
                Folder f(pm1, mode);
                DeptContext ctx = f.context(pm1, mode);
                const DeptResult r = op.run(ctx);
                ASSERT_TRUE(r.ok) << r.message.toStdString();
                const QStringList state = f.state();
                // Under HeadPM1 1 a swap also moves the templates and dictionary, so every
                // operation moves them there.
                const bool worksFollow = op.worksFollow || pm1 == 1;
                for (int old = 1; old <= 3; ++old) {
                    const QString n = QString(QChar(u'A' + old - 1));
                    // A deleted department's letter must not end any line, meaning none of its
                    // rows remain in any table.
                    if (!op.moved.contains(old)) {
                        for (const QString& line : state)
                            EXPECT_FALSE(line.endsWith(QLatin1Char(' ') + n)) << line.toStdString();
                        continue;
                    }
                    const int now = op.moved[old];
                    EXPECT_TRUE(state.contains(QStringLiteral("BUMON %1 %2").arg(now).arg(n)));
                    EXPECT_TRUE(state.contains(QStringLiteral("Mkamoku %1 %2").arg(now).arg(n)));
                    EXPECT_TRUE(state.contains(QStringLiteral("Mhojokamoku %1 %2").arg(now).arg(n)));
                    // Under HeadPM1 1 the voucher number is rebuilt from the new code. Otherwise
                    // it keeps the old number, which was the old code.
                    const int sno = pm1 == 1 ? now * 10000 + 1 : old;
                    int w = 1;
                    // Under mode 1, FlgW must hold the counterpart's new code. For example, after
                    // swapping 1 and 3, A's counterpart C is now 1, so A's vouchers read 1. value
                    // falls back to 0 for a counterpart absent from moved.
                    if (mode == 1) w = op.moved.value(counterpart[old], 0);
                    EXPECT_TRUE(state.contains(QStringLiteral("denpyou1 %1 %2 %3 %4").arg(sno).arg(now).arg(w).arg(n)))
                        << joined(state).toStdString();
                    // Templates and dictionary keep the old code when they do not follow.
                    const int g = worksFollow ? now : old;
                    EXPECT_TRUE(state.contains(QStringLiteral("DMemH %1 %2").arg(g).arg(n)));
                    EXPECT_TRUE(state.contains(QStringLiteral("DMem %1 %1 %2").arg(g).arg(n)));
                    EXPECT_TRUE(state.contains(QStringLiteral("TEKIYOU %1 %2").arg(g).arg(n)));
                }
                // The ratio of each remaining department sits in its new column.
                QStringList ratios(op.moved.size() + (op.name == std::string("insert at 2") ? 1 : 0), QStringLiteral("-"));
                // Indexed by old code; index 0 is unused.
                const int ratio[] = {0, 100, 200, 700};
                for (auto it = op.moved.cbegin(); it != op.moved.cend(); ++it)
                    ratios[it.value() - 1] = QString::number(ratio[it.key()]);
                EXPECT_TRUE(state.contains(QStringLiteral("anbunwari 42210 ") + ratios.join(QLatin1Char(' '))))
                    << joined(state).toStdString();
                // The rows of the corporation, the elimination and the consolidated total stay.
                for (const int fixed : {0, 999, 1000})
                    EXPECT_TRUE(state.contains(QStringLiteral("Mkamoku %1 %1").arg(fixed)));
            }
        }
    }
}

// Each case starts from per-department numbering with counterpart codes. The refused command must
// leave every table in both folders as before.
TEST(RowMove, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(Folder&)> setup;
        std::function<DeptResult(DeptContext&)> run;
        QString message;
    };
    // The swap refusals cover the total, a code beyond the three departments, a non-number, and a
    // department paired with itself.
    const Case cases[] = {
        {"delete the last department",
         [](Folder& f) {
             DeptContext c = f.context(0, 0);
             masters::deleteDepartment(c, 3);
             // Deleting 3 and then 2 leaves department 1 as the only one, and it may not be
             // deleted.
             masters::deleteDepartment(c, 2);
         },
         [](DeptContext& c) { return masters::deleteDepartment(c, 1); }, masters::depttext::NothingToDelete},
        {"swap with a department without copies",
         [](Folder& f) { f.aaa.exec(QStringLiteral("DELETE FROM Mkamoku WHERE B_ID = 2")); },
         [](DeptContext& c) { return masters::swapDepartments(c, QStringLiteral("1"), QStringLiteral("2")); },
         masters::depttext::CannotSwap},
        {"swap with the total", {},
         [](DeptContext& c) { return masters::swapDepartments(c, QStringLiteral("0"), QStringLiteral("2")); },
         masters::depttext::CannotSwap},
        {"swap with 7 among 3", {},
         [](DeptContext& c) { return masters::swapDepartments(c, QStringLiteral("7"), QStringLiteral("2")); },
         masters::depttext::CannotSwap},
        {"swap with a letter", {},
         [](DeptContext& c) { return masters::swapDepartments(c, QStringLiteral("a"), QStringLiteral("2")); },
         masters::depttext::CannotSwap},
        {"swap a department with itself", {},
         [](DeptContext& c) { return masters::swapDepartments(c, QStringLiteral("2"), QStringLiteral("2")); },
         masters::depttext::CannotSwap},
        {"the 99th department",
         [](Folder& f) {
             // Codes 4 to 98 fill BUMON up to 98 departments, and the ratio table is rebuilt to
             // match. Adding a 99th is then refused with TooMany.
             for (int k = 4; k <= 98; ++k)
                 f.aaa.exec(QStringLiteral("INSERT INTO BUMON (code) VALUES (?)"), Params{k});
             masters::CreateAnbunwariTable(f.aaa);
         },
         [](DeptContext& c) { return masters::addDepartment(c); }, masters::depttext::TooMany},
        {"insert past the 98th",
         [](Folder& f) {
             for (int k = 4; k <= 98; ++k)
                 f.aaa.exec(QStringLiteral("INSERT INTO BUMON (code) VALUES (?)"), Params{k});
             masters::CreateAnbunwariTable(f.aaa);
         },
         [](DeptContext& c) { return masters::insertDepartment(c, 2); }, masters::depttext::TooMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f(1, 1);
        if (c.setup) c.setup(f);
        const QStringList before = f.state();
        DeptContext ctx = f.context(1, 1);
        const DeptResult r = c.run(ctx);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        // Comparing the dumps as strings prints both whole states when they differ.
        EXPECT_EQ(joined(f.state()).toStdString(), joined(before).toStdString());
    }
}

TEST(RowMove, AFailureHalfWayChangesNeitherFolder) {
    // A trigger on the work folder's dictionary stops the insert late, after the chart copies,
    // the vouchers and the templates have been renumbered.
    Folder f(1, 0);
    {
        Database www;
        www.open(f.work);
        // The trigger aborts any TEKIYOU update that sets BMNFlg to 3. The insert reaches this
        // when it renumbers B from 2 to 3 in the dictionary.
        www.exec(QStringLiteral("CREATE TRIGGER stop_late BEFORE UPDATE ON TEKIYOU WHEN NEW.BMNFlg = 3 "
                                "BEGIN SELECT RAISE(ABORT, 'stopped'); END"));
    }
    const QStringList before = f.state();
    DeptContext ctx = f.context(1, 0);
    const DeptResult r = masters::insertDepartment(ctx, 2);
    EXPECT_FALSE(r.ok);
    // The failure message starts with depttext::Failed on a line of its own.
    EXPECT_TRUE(r.message.startsWith(masters::depttext::Failed + QLatin1Char('\n'))) << r.message.toStdString();
    // Both folders match their earlier state, so the renumbering already done in the data folder
    // and the work templates was undone too.
    EXPECT_EQ(joined(f.state()).toStdString(), joined(before).toStdString());
}
