#include "statements/annex/Zaisan.h"

#include "core/schema/Catalogue.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "statements/annex/AnnexTables.h"

#include <QList>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <optional>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Transaction;

namespace {

const QString kTable = QStringLiteral("zaisan");

// A code read as a number; nothing for a code that is none.
std::optional<qint64> numericCode(const QString& code)
{
    bool ok = false;
    const qint64 n = code.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

Database& openZaisan(Database& aaa, Database& www, bool locked)
{
    Database& t = annexTarget(aaa, www, locked, pel::schema::table(pel::schema::Folder::Data, kTable));
    QSet<QString> chart;
    if (aaa.tableExists(QStringLiteral("kamoku")))
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT code FROM kamoku"))) chart.insert(r.value(0).toString());
    const QList<QVariantList> source = www.rows(QStringLiteral(
        "SELECT code, \"科目名\", FlgA, FlgB, FlgC, \"残高合計\" FROM kamoku "
        "WHERE FlgB = 1 AND code < '30000' ORDER BY code"));

    Transaction tx(t);
    // Lines of codes 30000 and up go; the previous net-assets line (its name on a code that is no
    // account) goes too, its note carried to the renewed one so that only one such line exists.
    QVariant netNote;
    auto del = t.prepare(QStringLiteral("DELETE FROM zaisan WHERE code = ?"));
    for (const QVariantList& r : t.rows(QStringLiteral("SELECT code, \"科目名\", \"注記\" FROM zaisan ORDER BY code"))) {
        const QString code = r.value(0).toString();
        const auto n = numericCode(code);
        const bool oldNet = r.value(1).toString() == kNetAssetsName && !chart.contains(code);
        if (oldNet && !r.value(2).toString().isEmpty()) netNote = r.value(2);
        if ((n && *n >= 30000) || oldNet) {
            del.bindText(1, code);
            del.exec();
        }
    }

    auto upd = t.prepare(QStringLiteral(
        "UPDATE zaisan SET \"科目名\" = ?, FlgA = ?, FlgB = ?, FlgC = ?, \"残高\" = ? WHERE code = ?"));
    auto ins = t.prepare(QStringLiteral(
        "INSERT INTO zaisan (\"科目名\", FlgA, FlgB, FlgC, \"残高\", code) VALUES (?,?,?,?,?,?)"));
    Currency assets, liabilities;
    for (const QVariantList& r : source) {
        upd.clearBindings();
        for (int i = 1; i < 6; ++i) upd.bind(i, r.at(i));
        upd.bind(6, r.at(0));
        if (upd.exec() == 0) {
            ins.clearBindings();
            for (int i = 1; i < 6; ++i) ins.bind(i, r.at(i));
            ins.bind(6, r.at(0));
            ins.exec();
        }
        if (r.value(2).toInt() == 4) {
            const Currency v = Currency::fromDouble(r.value(5).toDouble());
            if (r.value(4).toInt() == 0) assets = v;
            else if (r.value(4).toInt() == 1) liabilities = v;
        }
    }

    // Lines without a note whose code is no longer an account of the chart.
    for (const QVariantList& r : t.rows(QStringLiteral(
             "SELECT code FROM zaisan WHERE \"注記\" IS NULL OR \"注記\" = ''"))) {
        const QString code = r.value(0).toString();
        if (chart.contains(code)) continue;
        del.bindText(1, code);
        del.exec();
    }

    // The net-assets line after the largest numeric code, moved up while that code is taken.
    qint64 last = 0;
    QSet<QString> taken;
    for (const QVariantList& r : t.rows(QStringLiteral("SELECT code FROM zaisan"))) {
        const QString code = r.value(0).toString();
        taken.insert(code);
        if (const auto n = numericCode(code)) last = std::max(last, *n);
    }
    qint64 next = last + 1;
    while (taken.contains(QString::number(next))) ++next;
    t.exec(QStringLiteral("INSERT INTO zaisan (code, \"科目名\", \"残高\", \"注記\") VALUES (?,?,?,?)"),
           {QString::number(next), kNetAssetsName, QVariant::fromValue(assets - liabilities), netNote});
    tx.commit();
    return t;
}

void storeZaisan(Database& aaa, Database& www)
{
    storeAnnexCopy(aaa, www, pel::schema::table(pel::schema::Folder::Data, kTable));
}

QString zaisanPrintSql()
{
    return QStringLiteral("SELECT * FROM zaisan WHERE \"残高\" <> 0 ORDER BY code");
}

}  // namespace pel::statements
