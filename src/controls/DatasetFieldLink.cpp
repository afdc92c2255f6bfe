/*
 * Implements the FieldLink interface over one named field of a db::Dataset, so an entry field can
 * read, edit and write that field of the current record. The constructor connects the dataset's
 * scroll, data change, open and close signals to the changed callback, and the destructor
 * disconnects them. The dataset is held through a QPointer, so the methods that use it first check
 * that it still exists. Errors from the dataset layer become empty text or false.
 */
#include "controls/DatasetFieldLink.h"

#include "platform/db/Dataset.h"

namespace pel::controls {
namespace {
QString plainNumber(const QVariant& v) {
    if (v.isNull()) return QString();
    // Doubles are shown with four decimals, so 12.5 shows as 12.5000; other numeric types use
    // their own text.
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'f', 4);
    return v.toString();
}
}  // namespace

DatasetFieldLink::DatasetFieldLink(db::Dataset& ds, const QString& field) : ds_(&ds), field_(field) {
    auto notify = [this] {
        // changed may be left unset, in which case the signals have no effect.
        if (changed) changed();
    };
    connections_ << QObject::connect(&ds, &db::Dataset::afterScroll, notify)
                 << QObject::connect(&ds, &db::Dataset::dataChanged, notify)
                 << QObject::connect(&ds, &db::Dataset::afterOpen, notify)
                 << QObject::connect(&ds, &db::Dataset::afterClose, notify);
}

DatasetFieldLink::~DatasetFieldLink() {
    // These connections have no receiver object, so they are not dropped automatically with this
    // link and must be disconnected here.
    for (const auto& c : connections_) QObject::disconnect(c);
}

bool DatasetFieldLink::active() const {
    if (!ds_ || !ds_->isActive()) return false;
    // An insert counts as active even on an empty dataset, so a first record can be typed.
    return ds_->state() == db::Dataset::State::Insert || !ds_->isEmpty();
}

QString DatasetFieldLink::text() const {
    if (!active()) return QString();
    try {
        db::Field& f = ds_->field(field_);
        // Numeric fields give plain digits without locale grouping and other fields their string
        // form; a DbError from the lookup or read gives empty text.
        return f.def().isNumeric() ? plainNumber(f.value()) : f.asString();
    } catch (const db::DbError&) {
        return QString();
    }
}

bool DatasetFieldLink::isNumeric() const {
    if (!ds_) return false;
    db::Field* f = ds_->findField(field_);
    return f && f->def().isNumeric();
}

int DatasetFieldLink::size() const {
    if (!ds_) return 0;
    db::Field* f = ds_->findField(field_);
    // A size is reported only for text fields; any other field, or a missing one, gives 0.
    return f && f->def().isText() ? f->size() : 0;
}

bool DatasetFieldLink::canModify() const {
    if (!ds_ || !ds_->isActive() || ds_->isReadOnly()) return false;
    db::Field* f = ds_->findField(field_);
    // Modifiable only when the dataset is open and writable and the field is neither read-only nor
    // calculated.
    return f && !f->readOnly() && !f->isCalculated();
}

bool DatasetFieldLink::isEditing() const {
    return ds_ && (ds_->state() == db::Dataset::State::Edit ||
                   ds_->state() == db::Dataset::State::Insert);
}

bool DatasetFieldLink::edit() {
    if (!canModify()) return false;
    // Already in edit or insert state, so there is nothing to start.
    if (isEditing()) return true;
    try {
        ds_->edit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool DatasetFieldLink::setText(const QString& value, QString* error) {
    if (!ds_) return false;
    try {
        // No edit state is started here; a DbError from the assignment returns false, with its
        // message put in error when error is given.
        ds_->field(field_).setValue(value);
        return true;
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
}

}  // namespace pel::controls
