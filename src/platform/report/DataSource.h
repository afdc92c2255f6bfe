#pragma once
// What a report reads its rows from. A data band walks its data source from first() while !eof();
// memos read field values by name (compared ignoring case). A detail source of a master-detail
// pair receives the master's current values as parameters before it is walked again.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace pel::report {

class DataSource {
public:
    virtual ~DataSource() = default;

    // Opens the source (runs its query) when it is closed; the report calls it when it starts.
    virtual void open() {}
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Number of rows, or -1 when the source cannot tell without walking.
    virtual int rowCount() const { return -1; }
    // The current row's value of a field (null when the field is unknown or past the end).
    virtual QVariant value(const QString& field) const = 0;
    virtual bool hasField(const QString& field) const = 0;
    // Every field name (the report keeps a group's last row with them while its footer prints).
    virtual QStringList fieldNames() const = 0;
    // Master-detail: the master's current values by parameter name. The source re-selects its
    // rows on the next first().
    virtual void setParameter(const QString& name, const QVariant& value) {
        Q_UNUSED(name);
        Q_UNUSED(value);
    }

    // Fields a print screen adds to any source, as the datasets' calculated and lookup fields:
    // worked out from the current row each time they are read. An added field hides a field of
    // the same name of the source.
    using CalcFn = std::function<QVariant(const DataSource& row)>;
    void addCalculatedField(const QString& name, CalcFn fn);
    // `name` reads `resultField` of the row of `lookup` whose `lookupKey` equals this row's
    // `keyField` (null when none does; the first such row when several do). The lookup source is
    // read once per print (resetLookups) and must outlive this one.
    void addLookupField(const QString& name, const QString& keyField, DataSource& lookup,
                        const QString& lookupKey, const QString& resultField);
    // Reads the lookup sources again at their next use; the report calls it when it starts.
    void resetLookups();

    // What the report reads: the added fields, then the source's own.
    QVariant fieldValue(const QString& field) const;
    bool hasAnyField(const QString& field) const;
    QStringList allFieldNames() const;

private:
    struct Derived {
        QString name;
        CalcFn calc;  // calculated; empty for a lookup
        QString keyField;
        DataSource* lookup = nullptr;
        QString lookupKey, resultField;
        mutable bool indexed = false;
        mutable QHash<QString, QVariant> index;  // key text -> result
    };
    const Derived* derived(const QString& field) const;
    std::vector<Derived> derived_;
};

// A table held in memory: for tests, for rows a screen computes itself, and for detail lists
// selected by parameters (each parameter filters the rows whose field of the same name, or of
// the field bound with bindParameter(), equals the parameter's value).
class MemoryTable : public DataSource {
public:
    explicit MemoryTable(QStringList fields = {});

    void setFields(const QStringList& fields);
    void addRow(const QVariantList& values);
    void clear();
    void bindParameter(const QString& param, const QString& field);

    void first() override;
    void next() override;
    bool eof() const override;
    int rowCount() const override;
    QVariant value(const QString& field) const override;
    bool hasField(const QString& field) const override;
    QStringList fieldNames() const override { return fields_; }
    void setParameter(const QString& name, const QVariant& value) override;

private:
    int column(const QString& field) const;
    bool matches(const QVariantList& row) const;
    void skipUnmatched();

    QStringList fields_;
    QHash<QString, int> index_;  // lower-case field name -> column
    std::vector<QVariantList> rows_;
    QHash<QString, QString> paramField_;  // lower-case parameter -> field
    QHash<QString, QVariant> params_;     // lower-case parameter -> value
    size_t pos_ = 0;
};

}  // namespace pel::report
