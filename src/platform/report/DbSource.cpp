/*
 * Adapts the database layer to the report's DataSource. QuerySource runs its SQL into a
 * MemoryTable and reads rows from there. It runs again only after setSql or setParameter clears
 * ran_. DatasetSource moves an existing dataset's cursor. When a parameter arrives, it closes the
 * dataset and reopens it with the collected parameters at the next first().
 */
#include "platform/report/DbSource.h"

namespace pel::report {

QuerySource::QuerySource(pel::db::Database& db, const QString& sql, const pel::db::Params& params)
    : db_(db), sql_(sql), params_(params) {}

void QuerySource::setSql(const QString& sql, const pel::db::Params& params) {
    sql_ = sql;
    params_ = params;
    ran_ = false;
}

void QuerySource::setTable(const QString& table, const QString& filter, const QString& order) {
    const pel::db::Database::Select select = db_.selectFrom(table, filter, order);
    setSql(select.sql, select.params);
}

void QuerySource::run() {
    pel::db::Query q = db_.query(sql_, params_);
    QStringList names;
    std::vector<bool> isDate;
    for (int i = 0; i < q.columnCount(); ++i) {
        names << q.columnName(i);
        // Any declared type beginning with DATE, DATETIME included, counts as a date column.
        isDate.push_back(q.declaredType(i).trimmed().toUpper().startsWith(QLatin1String("DATE")));
    }
    rows_.clear();
    rows_.setFields(names);
    while (q.next()) {
        QVariantList row;
        row.reserve(names.size());
        for (int i = 0; i < names.size(); ++i) {
            // Null date cells stay null rather than becoming an invalid date.
            if (isDate[size_t(i)] && !q.isNull(i))
                row << QVariant(q.toDate(i));
            else
                row << q.value(i);
        }
        rows_.addRow(row);
    }
    rows_.first();
    ran_ = true;
}

void QuerySource::open() {
    // Opening again without a change keeps the rows and the position.
    if (!ran_) run();
}

void QuerySource::first() {
    if (!ran_) run();
    rows_.first();
}

void QuerySource::setParameter(const QString& name, const QVariant& value) {
    params_.set(name, value);
    // Parameters accumulate in params_, and the rows are re-selected at the next open() or
    // first().
    ran_ = false;
}

void DatasetSource::open() {
    if (!ds_.isActive()) ds_.open();
}

void DatasetSource::first() {
    if (dirty_) {
        // A detail query takes the master's values: run it again with them.
        ds_.close();
        // Reuses the dataset's own SQL with every parameter set since.
        ds_.setSql(ds_.sql(), params_);
        ds_.open();
        dirty_ = false;
    }
    ds_.first();
}

void DatasetSource::setParameter(const QString& name, const QVariant& value) {
    // A dataset with no SQL ignores master values.
    if (ds_.sql().isEmpty()) return;
    params_.set(name, value);
    dirty_ = true;
}

QVariant DatasetSource::value(const QString& field) const {
    if (!ds_.isActive() || ds_.isEmpty()) return {};
    pel::db::Field* f = ds_.findField(field);
    return f ? f->value() : QVariant();
}

bool DatasetSource::hasField(const QString& field) const { return ds_.findField(field) != nullptr; }

}  // namespace pel::report
