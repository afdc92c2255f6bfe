/*
 * Reads one column of its dataset's current row and converts it to string, integer, float,
 * currency, date, boolean or bytes. When the dataset is in Browse state and the field is not
 * calculated, most getters first read the raw cell straight from the page through browseCell and
 * skip QVariant conversion. Otherwise they go through value(), which passes stored values through
 * Database::fromStorage. Text that cannot be read as the wanted number throws DbError of kind
 * Conversion. displayText applies the field's format, through the shared formatter when one is set
 * with setFormatter, else through the pel::text format functions.
 */
#include "platform/db/DatasetImpl.h"

#include "platform/text/Format.h"

#include <cmath>

namespace pel::db {

using namespace detail;

namespace {

// One process-wide formatter kept in a function-local static, so setFormatter replaces it for
// every Field at once; one that tests false lets displayText use the built-in formats.
Field::Formatter& formatter() {
    static Field::Formatter f;
    return f;
}

}  // namespace

// ---- Field ----------------------------------------------------------------------------------------

QVariant Field::value() const {
    // Calculated values are returned as held; stored ones are converted from their storage form by
    // the field definition.
    if (calculated_) return ds_->currentValue(index_);
    return Database::fromStorage(def_, ds_->currentValue(index_));
}

// Reads the raw current value rather than value(), so no storage conversion runs; an invalid and a
// null QVariant both count as null.
bool Field::isNull() const {
    QVariant v = ds_->currentValue(index_);
    return !v.isValid() || v.isNull();
}

namespace {
// "YYYY-MM-DD" as stored -> y, m, d without going through QDate's parser.
bool splitIso(const char* p, int len, int* y, int* m, int* dd) {
    // Accepts exactly ten characters with dashes at positions 4 and 7, nothing else.
    if (len != 10 || p[4] != '-' || p[7] != '-') return false;
    // A non-digit maps to -1000 so any part holding one turns negative: in "20a4-01-05" the year
    // is 2000 - 10000 + 4 = -7996, and the split fails.
    auto dig = [&](int i) { return p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : -1000; };
    *y = dig(0) * 1000 + dig(1) * 100 + dig(2) * 10 + dig(3);
    *m = dig(5) * 10 + dig(6);
    *dd = dig(8) * 10 + dig(9);
    // Month and day ranges are not checked here, so "2024-13-40" passes.
    return *y >= 0 && *m >= 0 && *dd >= 0;
}
}  // namespace

// Yields a raw cell only for non-calculated fields while browsing; nullptr sends every caller down
// its value() path.
const void* Field::browseCell() const {
    if (calculated_ || ds_->state_ != Dataset::State::Browse) return nullptr;
    return ds_->d->cellAt(ds_->d->pos, index_);
}

QString Field::asString() const {
    // Fast paths for walks over large tables: straight from the page.
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        // Text cells hold an offset and length into this arena string, not their own bytes.
        const std::string& arena = ds_->d->arenaOf();
        if (c->type == SQLITE_NULL) return QString(QLatin1String(""));
        if (c->type == SQLITE_TEXT && def_.isText()) return QString::fromUtf8(arena.data() + c->off, c->len);
        // Integer cells take the shortcut only for integer field types; a Money or Boolean field
        // stored as an integer falls through to its own text form below.
        if (c->type == SQLITE_INTEGER && (def_.type == FieldType::Integer || def_.type == FieldType::SmallInt ||
                                          def_.type == FieldType::AutoInc))
            return QString::number(c->i);
        int y, m, dd;
        // A stored "2024-03-05" becomes "2024/03/05" by copying the ten characters and replacing
        // the two dashes, without building a QDate.
        if (c->type == SQLITE_TEXT && def_.type == FieldType::Date &&
            splitIso(arena.data() + c->off, c->len, &y, &m, &dd)) {
            QString out = QString::fromLatin1(arena.data() + c->off, 10);
            out[4] = out[7] = QLatin1Char('/');
            return out;
        }
    }
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return QString(QLatin1String(""));
    // The field type picks the text form first; for other types the QVariant's own type decides
    // below.
    switch (def_.type) {
    case FieldType::Date: return dateText(v.toDate());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Money: return moneyText(v.toDouble());
    case FieldType::Float: return pel::text::FloatToStr(v.toDouble());
    case FieldType::Blob: return QString::fromUtf8(v.toByteArray());
    default: break;
    }
    if (v.typeId() == QMetaType::QDate) return dateText(v.toDate());
    if (v.typeId() == QMetaType::Double) return pel::text::FloatToStr(v.toDouble());
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toString();
    return v.toString();
}

// Float cells are not shortcut; they go through value() and llround, so 2.5 gives 3.
qint64 Field::asLargeInt() const {
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        if (c->type == SQLITE_INTEGER) return c->i;
        if (c->type == SQLITE_NULL) return 0;
    }
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text is trimmed and must parse whole as an integer: " 42 " gives 42, "4x" throws.
        qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' は整数値として無効です（%2）。").arg(v.toString(), def_.name),
                          DbError::Kind::Conversion);
        return n;
    }
    // Currency is rounded to whole yen by roundYen.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().roundYen();
    return v.toLongLong();
}

int Field::asInteger() const { return int(asLargeInt()); }

double Field::asFloat() const {
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        if (c->type == SQLITE_FLOAT) return c->d;
        if (c->type == SQLITE_INTEGER) return double(c->i);
        if (c->type == SQLITE_NULL) return 0.0;
    }
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0.0;
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        QString s = v.toString().trimmed();
        // Thousands separators are dropped, so "1,234.5" reads as 1234.5.
        s.remove(QLatin1Char(','));
        double x = s.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' は数値として無効です（%2）。").arg(v.toString(), def_.name),
                          DbError::Kind::Conversion);
        return x;
    }
    return v.toDouble();
}

// No page shortcut here; integers are taken as whole yen (1500 gives fromYen(1500)), text goes
// through Currency::fromString and any other value through double.
Currency Field::asCurrency() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return Currency::fromYen(v.toLongLong());
    case QMetaType::QString: {
        bool ok = false;
        Currency c = Currency::fromString(v.toString(), &ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' は数値として無効です（%2）。").arg(v.toString(), def_.name),
                          DbError::Kind::Conversion);
        return c;
    }
    default: return Currency::fromDouble(v.toDouble());
    }
}

QDate Field::asDate() const {
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        int y, m, dd;
        if (c->type == SQLITE_NULL) return QDate();
        // Only ISO text that splitIso accepts is built directly; other cell text falls through to
        // value().
        if (c->type == SQLITE_TEXT && splitIso(ds_->d->arenaOf().data() + c->off, c->len, &y, &m, &dd))
            return QDate(y, m, dd);
    }
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        QVariant iso;
        try {
            // Text is normalised to ISO by toStorage with a Date definition; a DbError there gives
            // an invalid date instead of throwing.
            iso = Database::toStorage(FieldDef(def_.name, FieldType::Date), v);
        } catch (const DbError&) {
            return QDate();
        }
        return QDate::fromString(iso.toString(), Qt::ISODate);
    }
    return QDate();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Only "true", "t" or "1" after trimming and lower-casing are true, so "yes" reads as
        // false.
        return s == "true" || s == "t" || s == "1";
    }
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0.0;
    return v.toLongLong() != 0 || v.toBool();
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    // Non-byte values give the UTF-8 of asString, so a null field gives an empty array.
    return asString().toUtf8();
}

void Field::setValue(const QVariant& v) {
    // Writes into the dataset's edit buffer through setBufferValue.
    ds_->setBufferValue(index_, v);
}

int Field::displayWidth() const {
    // An explicit width wins; otherwise by type, e.g. a VarChar without a size gets 20.
    if (width_ > 0) return width_;
    switch (def_.type) {
    case FieldType::VarChar:
    case FieldType::Char: return def_.size > 0 ? def_.size : 20;
    case FieldType::Date: return 10;
    case FieldType::Boolean: return 5;
    case FieldType::SmallInt: return 6;
    case FieldType::Integer:
    case FieldType::AutoInc: return 10;
    default: return 15;
    }
}

QString Field::displayText() const {
    // No format or a null value shows plain asString text, so null never reaches a formatter.
    if (format_.isEmpty() || isNull()) return asString();
    // A set formatter takes over every formatted field, getting value() and the format text.
    if (formatter()) return formatter()(value(), format_);
    // The engine's display formats: FormatFloat patterns for numbers, FormatDateTime for dates.
    switch (def_.type) {
    // Money passes the Currency's raw value with a scale of 4 rather than going through double.
    case FieldType::Money: return pel::text::FormatFloatScaled(format_, asCurrency().raw(), 4);
    case FieldType::Float: return pel::text::FormatFloat(format_, asFloat());
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: return pel::text::FormatFloat(format_, asLargeInt());
    case FieldType::Date: return pel::text::FormatDateTime(format_, asDate());
    default: break;
    }
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double) return pel::text::FormatFloat(format_, v.toDouble());
    if (v.typeId() == QMetaType::LongLong) return pel::text::FormatFloat(format_, v.toLongLong());
    return asString();
}

// Replaces the formatter shared by all fields.
void Field::setFormatter(Formatter f) { formatter() = std::move(f); }

}  // namespace pel::db
