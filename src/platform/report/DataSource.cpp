#include "platform/report/DataSource.h"

#include "platform/report/Format.h"

namespace pel::report {

MemoryTable::MemoryTable(QStringList fields) { setFields(fields); }

void MemoryTable::setFields(const QStringList& fields) {
    fields_ = fields;
    index_.clear();
    for (int i = 0; i < fields.size(); ++i) index_.insert(fields[i].toLower(), i);
}

void MemoryTable::addRow(const QVariantList& values) { rows_.push_back(values); }

void MemoryTable::clear() {
    rows_.clear();
    pos_ = 0;
}

void MemoryTable::bindParameter(const QString& param, const QString& field) {
    paramField_.insert(param.toLower(), field);
}

int MemoryTable::column(const QString& field) const { return index_.value(field.toLower(), -1); }

bool MemoryTable::matches(const QVariantList& row) const {
    for (auto it = params_.begin(); it != params_.end(); ++it) {
        const int c = column(paramField_.value(it.key(), it.key()));
        if (c < 0 || c >= row.size()) continue;
        const QVariant& a = row[c];
        const QVariant& b = it.value();
        double x, y;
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
    return c < r.size() ? r[c] : QVariant();
}

bool MemoryTable::hasField(const QString& field) const { return column(field) >= 0; }

void MemoryTable::setParameter(const QString& name, const QVariant& value) { params_.insert(name.toLower(), value); }

}  // namespace pel::report
