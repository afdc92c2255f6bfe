/*
 * Rebuilds the fixed-asset schedule table from the work chart and supplies the SQL and per-row
 * marks used to show it. BuildFixedAssets reads the qualifying accounts in code order, drops table
 * rows whose code has left that set, and renews or appends one row per account. Each account whose
 * name contains kDepreciation then writes its accumulated depreciation and the net balance onto
 * the row built just before it. koteimeisaiDisplaySql and koteimeisaiMarks only read the rebuilt
 * table, so they assume BuildFixedAssets has run first.
 */
#include "statements/annex/Koteimeisai.h"

#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/TableDef.h"
#include "statements/annex/AnnexTables.h"

#include <QSet>
#include <QVariant>

#include <optional>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;

namespace {

// Substring that marks an accumulated-depreciation account. The display SQL repeats the same text
// as a literal, so the two must change together.
const QString kDepreciation = QStringLiteral("累計額");

Currency money(const QVariant& v) { return Currency::fromDouble(v.toDouble()); }

}  // namespace

const pel::db::TableDef& koteimeisaiTable()
{
    using namespace pel::db;
    static const TableDef def{
        QStringLiteral("koteimeisai"),
        {VarChar(QStringLiteral("code"), 5), Int(QStringLiteral("kubun")), VarChar(QStringLiteral("kubunmei"), 40),
         Int(QStringLiteral("FlgA")), Int(QStringLiteral("FlgB")), Int(QStringLiteral("FlgC")),
         VarChar(QStringLiteral("kamoku"), 40), Money(QStringLiteral("kisyukin")), Money(QStringLiteral("Rkin")),
         Money(QStringLiteral("Lkin")), Money(QStringLiteral("zankin")), Money(QStringLiteral("ruikei")),
         Money(QStringLiteral("saikin")), VarChar(QStringLiteral("tekiyou"), 50), Int(QStringLiteral("ruikeikubun"))},
        {QStringLiteral("code")},
        {}};
    return def;
}

Database& BuildFixedAssets(Database& aaa, Database& www, bool locked)
{
    Database& t = annexTarget(aaa, www, locked, koteimeisaiTable());
    // A level left empty counts as 0, as the chart's filters read it.
    const QList<QVariantList> accounts = www.rows(QStringLiteral(
        "SELECT code, \"科目名\", COALESCE(FlgA, 0), \"借方\", \"貸方\", \"前残高\", \"残高合計\" FROM kamoku "
        "WHERE code < '12000' AND COALESCE(FlgA, 0) <= 2 ORDER BY code"));
    // The codes still in range. Any table row whose code is not among them is deleted below.
    QSet<QString> codes;
    for (const QVariantList& a : accounts) codes.insert(a.value(0).toString());

    pel::db::Transaction tx(t);
    auto del = t.prepare(QStringLiteral("DELETE FROM koteimeisai WHERE code = ?"));
    for (const QVariantList& r : t.rows(QStringLiteral("SELECT code FROM koteimeisai"))) {
        if (codes.contains(r.value(0).toString())) continue;
        del.bind(1, r.value(0));
        del.exec();
    }
    // tekiyou is not in the SET list, so the remark survives a rebuild. ruikeikubun and ruikei are
    // reset to 0, so a row keeps a depreciation only if a following depreciation account sets it
    // again in this same pass.
    auto upd = t.prepare(QStringLiteral(
        "UPDATE koteimeisai SET kubun = ?, kubunmei = ?, FlgA = ?, kamoku = ?, Lkin = ?, Rkin = ?, kisyukin = ?, "
        "zankin = ?, saikin = ?, ruikeikubun = 0, ruikei = 0 WHERE code = ?"));
    auto ins = t.prepare(QStringLiteral(
        "INSERT INTO koteimeisai (kubun, kubunmei, FlgA, kamoku, Lkin, Rkin, kisyukin, zankin, saikin, ruikeikubun, "
        "ruikei, code) VALUES (?,?,?,?,?,?,?,?,?,0,0,?)"));
    auto asset = t.prepare(QStringLiteral(
        "UPDATE koteimeisai SET ruikeikubun = 1, ruikei = ?, saikin = ? WHERE code = ?"));
    // Section numbers rise by one at each level-2 account. Accounts before the first level-2
    // account get section 0 and an empty section name.
    int section = 0;
    QString sectionName;
    struct Prev {
        QVariant code;
        Currency opening, increase, decrease;
    };
    std::optional<Prev> prev;
    for (const QVariantList& a : accounts) {
        const QString name = a.value(1).toString();
        const int level = a.value(2).toInt();
        if (level == 2) {
            ++section;
            sectionName = name;
        }
        // The order matches both statements' placeholders: Lkin is 借方, Rkin is 貸方, kisyukin is
        // 前残高, and zankin and saikin both start at 残高合計.
        const QVariantList values{section, sectionName, level, name, QVariant::fromValue(money(a.value(3))),
                                  QVariant::fromValue(money(a.value(4))), QVariant::fromValue(money(a.value(5))),
                                  QVariant::fromValue(money(a.value(6))), QVariant::fromValue(money(a.value(6))),
                                  a.value(0)};
        upd.clearBindings();
        for (int i = 0; i < values.size(); ++i) upd.bind(i + 1, values.at(i));
        // exec returns the number of rows changed. A result of 0 means no row holds this code yet,
        // so the same values are inserted instead.
        if (upd.exec() == 0) {
            ins.clearBindings();
            for (int i = 0; i < values.size(); ++i) ins.bind(i + 1, values.at(i));
            ins.exec();
        }
        // Example: the previous row has opening 1000, increase 200 and decrease 100, and this
        // account's closing balance is -300. That gives ruikei 300 and saikin 1000+200-100-300 =
        // 800.
        if (name.contains(kDepreciation) && prev) {
            const Currency depreciation = -money(a.value(6));
            asset.bindCurrency(1, depreciation);
            asset.bindCurrency(2, prev->opening + prev->increase - prev->decrease - depreciation);
            asset.bind(3, prev->code);
            asset.exec();
        }
        // prev is replaced after every account, including depreciation accounts. The target is
        // therefore always the account immediately before in code order.
        prev = Prev{a.value(0), money(a.value(5)), money(a.value(3)), money(a.value(4))};
    }
    tx.commit();
    return t;
}

// Section rows (FlgA 2) are kept even when all their amounts are zero.
QString koteimeisaiDisplaySql()
{
    return QStringLiteral(
        "SELECT * FROM koteimeisai WHERE kamoku NOT LIKE '%累計額%' AND (COALESCE(FlgA, 0) = 2 OR "
        "COALESCE(kisyukin, 0) <> 0 OR COALESCE(Lkin, 0) <> 0 OR COALESCE(Rkin, 0) <> 0 OR "
        "COALESCE(zankin, 0) <> 0 OR COALESCE(ruikei, 0) <> 0) ORDER BY code");
}

KoteiMarks koteimeisaiMarks(const QString& name, int ruikeikubun)
{
    QString plain = name;
    plain.remove(QLatin1Char(' ')).remove(QChar(0x3000));
    KoteiMarks m;
    const bool noDepreciation = plain.contains(QStringLiteral("土地")) || plain.contains(QStringLiteral("仮勘定"));
    m.diagonal = noDepreciation;
    // ruikeikubun 1 means a depreciation account was attached to the row. Only such rows show a
    // zero depreciation; other rows outside land and construction in progress get the dash.
    m.dash = ruikeikubun != 1 && !noDepreciation;
    m.hideZeroDepreciation = ruikeikubun != 1;
    return m;
}

}  // namespace pel::statements
