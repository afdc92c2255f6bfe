/*
 * Answers questions about one account in whichever chart database the reader was built on. Each
 * call runs one parameterised query on kamoku with the code bound exactly as given, and reads only
 * the first result row.
 */
#include "masters/chart/ChartReader.h"

#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

namespace pel::chart {

namespace {

// One column of the account `code`; empty when there is no account.
std::optional<QVariant> column(db::Database& db, const QString& sql, const QString& code) {
    // Only the first row's first column is read. An account whose column is NULL still yields a
    // value; callers convert it, and a missing account falls back to an empty QVariant.
    db::Query q = db.query(sql, {code});
    if (!q.next()) return std::nullopt;
    return q.value(0);
}

}  // namespace

std::optional<ChartRow> ChartReader::account(const QString& code) const {
    db::Query q = db_->query(QStringLiteral("SELECT * FROM kamoku WHERE code = ?"), {code});
    if (!q.next()) return std::nullopt;
    return chartRowFrom(q);
}

bool ChartReader::contains(const QString& code) const {
    return column(*db_, QStringLiteral("SELECT 1 FROM kamoku WHERE code = ?"), code).has_value();
}

QString ChartReader::accountName(const QString& code) const {
    return column(*db_, QStringLiteral("SELECT \"科目名\" FROM kamoku WHERE code = ?"), code)
        .value_or(QVariant())
        .toString();
}

bool ChartReader::hasSubAccounts(const QString& code) const {
    return flagValue(column(*db_, QStringLiteral("SELECT FlgD FROM kamoku WHERE code = ?"), code).value_or(QVariant())) == 1;
}

int ChartReader::side(const QString& code) const {
    return flagValue(column(*db_, QStringLiteral("SELECT FlgC FROM kamoku WHERE code = ?"), code).value_or(QVariant()));
}

}  // namespace pel::chart
