#include "statements/annex/AnnexTables.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/TableDef.h"

#include <QStringList>

namespace pel::statements {

using pel::db::Database;

Database& annexTarget(Database& aaa, Database& www, bool locked, const pel::db::TableDef& def)
{
    if (!locked) {
        if (!aaa.tableExists(def.name)) aaa.createTable(def);
        return aaa;
    }
    www.dropTable(def.name);
    www.createTable(def);
    if (!aaa.tableExists(def.name)) return www;
    QStringList names, marks;
    for (const auto& f : def.fields) {
        names << Database::quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    const QString columns = names.join(QLatin1Char(','));
    const QString table = Database::quoteIdent(def.name);
    auto ins = www.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(QLatin1Char(','))));
    pel::db::Transaction tx(www);
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT %1 FROM %2").arg(columns, table))) {
        ins.clearBindings();
        for (int i = 0; i < r.size(); ++i) ins.bind(i + 1, r.at(i));
        ins.exec();
    }
    tx.commit();
    return www;
}

}  // namespace pel::statements
