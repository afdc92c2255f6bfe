#pragma once
// Report data sources over the database layer: the result of a query (the print screens' SQL
// with its parameters), and a cursor the screen already holds.
#include <QString>

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DataSource.h"

namespace pel::report {

// Runs its SELECT when the report opens it, and again when a master row hands it new parameter
// values (":code" of a detail list); the result is held in memory while the report walks it.
// DATE columns read back as dates, so that date display formats apply.
class QuerySource : public DataSource {
public:
    QuerySource(pel::db::Database& db, const QString& sql, const pel::db::Params& params = {});

    // A new statement (the screens build it from their options); run at the next open or first.
    void setSql(const QString& sql, const pel::db::Params& params = {});
    // The rows of one table through a filter in the dataset filter syntax (NULL counts as 0 where
    // a field is compared as a number, as on screen) in an order of fields ("SNo;Sub_No").
    void setTable(const QString& table, const QString& filter, const QString& order = {});
    QString sql() const { return sql_; }
    // Runs the statement now (DbError on failure).
    void run();
    void close() { rows_.clear(); ran_ = false; }

    void open() override;
    void first() override;
    void next() override { rows_.next(); }
    bool eof() const override { return rows_.eof(); }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(const QString& field) const override { return rows_.value(field); }
    bool hasField(const QString& field) const override { return rows_.hasField(field); }
    QStringList fieldNames() const override { return rows_.fieldNames(); }
    void setParameter(const QString& name, const QVariant& value) override;

private:
    pel::db::Database& db_;
    QString sql_;
    pel::db::Params params_;
    MemoryTable rows_;
    bool ran_ = false;
};

// A dataset of the database layer read where it stands: the report moves its cursor. It is
// opened when the report starts if it is closed, as the report engine did with its datasets.
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(pel::db::Dataset& ds) : ds_(ds) {}

    void open() override;
    void first() override;
    void next() override { ds_.next(); }
    bool eof() const override { return !ds_.isActive() || ds_.eof(); }
    int rowCount() const override { return ds_.isActive() ? ds_.recordCount() : 0; }
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    QStringList fieldNames() const override { return ds_.fieldNames(); }
    // A dataset in query mode re-runs its SQL with the master's values as named parameters.
    void setParameter(const QString& name, const QVariant& value) override;

private:
    pel::db::Dataset& ds_;
    pel::db::Params params_;
    bool dirty_ = false;
};

}  // namespace pel::report
