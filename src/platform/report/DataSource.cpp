/*
 * Adds calculated and lookup fields to any report data source, and implements MemoryTable, which
 * filters rows in memory. fieldValue checks the added fields first and falls back to the source's
 * value(). A lookup walks its source once, on first use after resetLookups, caching result by key
 * text. MemoryTable filters rows by its parameters as first() and next() move, so a new parameter
 * takes effect at the next move.
 */
#include "platform/report/DataSource.h"

#include "platform/report/Format.h"

namespace pel::report {

void DataSource::addCalculatedField(const QString& name, CalcFn fn) {
    Derived d;
    d.name = name;
    d.calc = std::move(fn);
    // Fields with the same name are not replaced: derived() returns the first match, so a later
    // one is hidden.
    derived_.push_back(std::move(d));
}

void DataSource::addLookupField(const QString& name, const QString& keyField, DataSource& lookup,
                                const QString& lookupKey, const QString& resultField) {
    Derived d;
    d.name = name;
    d.keyField = keyField;
    d.lookup = &lookup;
    d.lookupKey = lookupKey;
    d.resultField = resultField;
    derived_.push_back(std::move(d));
}

void DataSource::resetLookups() {
    for (Derived& d : derived_) {
        d.indexed = false;
        d.index.clear();
    }
}

const DataSource::Derived* DataSource::derived(const QString& field) const {
    for (const Derived& d : derived_)
        if (d.name.compare(field, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

QVariant DataSource::fieldValue(const QString& field) const {
    // Skips the name search when nothing was added, the common case.
    const Derived* d = derived_.empty() ? nullptr : derived(field);
    if (!d) return value(field);
    // Past the end, an added field reads null even when calc could run.
    if (eof()) return {};
    if (d->calc) return d->calc(*this);
    if (!d->indexed) {
        // Keys compare as text, so that 1, 1.0 and "1" find the same row.
        d->lookup->open();
        // The first row with a key wins. Later duplicates are ignored, and the lookup is rewound
        // afterwards.
        for (d->lookup->first(); !d->lookup->eof(); d->lookup->next()) {
            const QString key = d->lookup->fieldValue(d->lookupKey).toString();
            if (!d->index.contains(key)) d->index.insert(key, d->lookup->fieldValue(d->resultField));
        }
        d->lookup->first();
        d->indexed = true;
    }
    // The key is read through fieldValue, so it may itself be an added field.
    const QVariant key = fieldValue(d->keyField);
    // A null key, or a key with no row, gives a null QVariant.
    return key.isNull() ? QVariant() : d->index.value(key.toString());
}

bool DataSource::hasAnyField(const QString& field) const { return derived(field) || hasField(field); }

QStringList DataSource::allFieldNames() const {
    QStringList names = fieldNames();
    for (const Derived& d : derived_)
        if (!names.contains(d.name, Qt::CaseInsensitive)) names << d.name;
    return names;
}


MemoryTable::MemoryTable(QStringList fields) { setFields(fields); }

void MemoryTable::setFields(const QStringList& fields) {
    fields_ = fields;
    index_.clear();
    // With two names alike apart from case, the later column wins.
    for (int i = 0; i < fields.size(); ++i) index_.insert(fields[i].toLower(), i);
}

void MemoryTable::addRow(const QVariantList& values) { rows_.push_back(values); }

void MemoryTable::clear() {
    rows_.clear();
    // Fields, bindings and parameter values stay. Only rows and position reset.
    pos_ = 0;
}

void MemoryTable::bindParameter(const QString& param, const QString& field) {
    paramField_.insert(param.toLower(), field);
}

int MemoryTable::column(const QString& field) const { return index_.value(field.toLower(), -1); }

bool MemoryTable::matches(const QVariantList& row) const {
    for (auto it = params_.begin(); it != params_.end(); ++it) {
        // An unbound parameter filters the field of its own name. When the field is unknown, the
        // parameter is ignored.
        const int c = column(paramField_.value(it.key(), it.key()));
        if (c < 0 || c >= row.size()) continue;
        const QVariant& a = row[c];
        const QVariant& b = it.value();
        double x, y;
        // "1" and 1.0 match when both read as numbers. Otherwise their texts must be equal.
        if (toNumber(a, &x) && toNumber(b, &y)) {
            if (x != y) return false;
        } else if (a.toString() != b.toString()) {
            return false;
        }
    }
    return true;
}

void MemoryTable::skipUnmatched() {
    if (params_.isEmpty()) return;
    while (pos_ < rows_.size() && !matches(rows_[pos_])) ++pos_;
}

void MemoryTable::first() {
    pos_ = 0;
    skipUnmatched();
}

void MemoryTable::next() {
    // Never moves past one beyond the last row, so eof() stays true.
    if (pos_ < rows_.size()) ++pos_;
    skipUnmatched();
}

bool MemoryTable::eof() const { return pos_ >= rows_.size(); }

int MemoryTable::rowCount() const {
    if (params_.isEmpty()) return int(rows_.size());
    int n = 0;
    for (const auto& r : rows_) n += matches(r) ? 1 : 0;
    return n;
}

QVariant MemoryTable::value(const QString& field) const {
    const int c = column(field);
    if (c < 0 || pos_ >= rows_.size()) return {};
    const QVariantList& r = rows_[pos_];
    // A row shorter than the field list reads null for the missing columns.
    return c < r.size() ? r[c] : QVariant();
}

bool MemoryTable::hasField(const QString& field) const { return column(field) >= 0; }

// Rows are not filtered again until the next first() or next().
void MemoryTable::setParameter(const QString& name, const QVariant& value) { params_.insert(name.toLower(), value); }

}  // namespace pel::report
