#pragma once
// Figure tables for the fixture years: the rows a stage left in a table, each named by its key and
// compared in whole yen with figures derived by hand.
#include "platform/db/Currency.h"
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <vector>

namespace testfig {

// Whole yen of a cell; an empty cell counts 0.
inline qint64 yen(const QVariant& v)
{
    return v.isNull() ? 0 : pel::db::Currency::fromDouble(v.toDouble()).roundYen();
}

// A row of expected figures, by the row's key, in the columns the test names.
struct Row {
    const char* key;
    std::vector<qint64> values;
};

// Every named row (the key column or expression equal to the key, and the extra condition where,
// " AND …", when given) holds the given figures in the given columns.
inline void expectRows(pel::db::Database& db, const QString& table, const QString& keyColumn,
                       const QStringList& columns, const std::vector<Row>& rows, const QString& where = QString())
{
    QStringList quoted;
    for (const QString& c : columns) quoted << pel::db::Database::quoteIdent(c);
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(table, QString::fromUtf8(r.key)).toStdString());
        const auto got = db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                     .arg(quoted.join(QLatin1Char(',')), table, keyColumn, where),
                                 {QString::fromUtf8(r.key)});
        ASSERT_EQ(got.size(), 1);
        ASSERT_EQ(r.values.size(), std::size_t(columns.size()));
        for (int i = 0; i < columns.size(); ++i)
            EXPECT_EQ(yen(got[0].value(i)), r.values[std::size_t(i)]) << columns[i].toStdString();
    }
}

}  // namespace testfig
