#include "platform/db/Dataset.h"

namespace pel::db {

namespace {
[[noreturn]] void todo() { throw DbError(QStringLiteral("未実装の操作です。"), DbError::Kind::State); }
Field::Formatter& formatter() {
    static Field::Formatter f;
    return f;
}
}  // namespace

struct Dataset::Impl {};

QVariant Field::value() const { return ds_->currentValue(index_); }
bool Field::isNull() const { QVariant v = value(); return !v.isValid() || v.isNull(); }
QString Field::asString() const { todo(); }
int Field::asInteger() const { return int(asLargeInt()); }
qint64 Field::asLargeInt() const { return value().toLongLong(); }
double Field::asFloat() const { return value().toDouble(); }
Currency Field::asCurrency() const { return Currency::fromDouble(asFloat()); }
QDate Field::asDate() const { return value().toDate(); }
bool Field::asBoolean() const { return value().toBool(); }
QByteArray Field::asBytes() const { return value().toByteArray(); }
void Field::setValue(const QVariant&) { todo(); }
int Field::displayWidth() const { return width_ > 0 ? width_ : def_.size; }
QString Field::displayText() const {
    if (!format_.isEmpty() && formatter()) return formatter()(value(), format_);
    return asString();
}
void Field::setFormatter(Formatter f) { formatter() = std::move(f); }

Dataset::Dataset(Database& db, QObject* parent) : QObject(parent), db_(&db) {}
Dataset::Dataset(QObject* parent) : QObject(parent) {}
Dataset::~Dataset() = default;
void Dataset::setDatabase(Database* db) { db_ = db; }
void Dataset::setTableName(const QString& t) { table_ = t; }
void Dataset::setIndexName(const QString& i) { indexName_ = i; }
void Dataset::setIndexFieldNames(const QString& f) { indexFieldNames_ = f; }
QStringList Dataset::indexFields() const { todo(); }
void Dataset::setSql(const QString& sql, const Params& params) { sql_ = sql; params_ = params; }
bool Dataset::isReadOnly() const { return readOnlyDs_; }
void Dataset::setFilter(const QString& f) { filter_ = f; }
void Dataset::setFiltered(bool on) { filtered_ = on; }
void Dataset::open() { todo(); }
void Dataset::close() {}
void Dataset::refresh() { todo(); }
void Dataset::first() { todo(); }
void Dataset::last() { todo(); }
void Dataset::next() { todo(); }
void Dataset::prior() { todo(); }
int Dataset::moveBy(int) { todo(); }
bool Dataset::isEmpty() const { todo(); }
int Dataset::recordCount() const { todo(); }
int Dataset::recNo() const { todo(); }
void Dataset::setRecNo(int) { todo(); }
bool Dataset::findKey(const QVariantList&) { todo(); }
void Dataset::findNearest(const QVariantList&) { todo(); }
void Dataset::setRange(const QVariantList&, const QVariantList&) { todo(); }
void Dataset::cancelRange() { todo(); }
bool Dataset::locate(const QString&, const QVariantList&, const LocateOptions&) { todo(); }
Dataset::Bookmark Dataset::bookmark() const { todo(); }
bool Dataset::gotoBookmark(Bookmark) { todo(); }
bool Dataset::bookmarkValid(Bookmark) const { todo(); }
void Dataset::edit() { todo(); }
void Dataset::append() { todo(); }
void Dataset::insert() { todo(); }
void Dataset::post() { todo(); }
void Dataset::cancel() { todo(); }
void Dataset::deleteRecord() { todo(); }
void Dataset::appendRecord(const QVariantList&) { todo(); }
Field& Dataset::field(const QString&) { todo(); }
Field& Dataset::field(int) { todo(); }
Field* Dataset::findField(const QString&) { todo(); }
QStringList Dataset::fieldNames() const { todo(); }
void Dataset::addCalculatedField(const FieldDef& def) { calcDefs_ << def; }
void Dataset::disableControls() { ++disabled_; }
void Dataset::enableControls() { if (disabled_ > 0) --disabled_; }
QVariant Dataset::currentValue(int) const { todo(); }

}  // namespace pel::db
