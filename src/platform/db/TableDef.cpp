/*
 * Maps field types to and from the type text written in table DDL, reports each type's byte width
 * and whether it is numeric, finds fields by name and builds FieldDef lists. declaredType and
 * fieldFromDeclared round-trip: each text that declaredType writes, sized CHAR and VARCHAR
 * included, reads back through fieldFromDeclared to the same type and size.
 */
#include "platform/db/TableDef.h"

#include <QRegularExpression>

namespace pel::db {

QString FieldDef::declaredType() const {
    switch (type) {
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Money: return QStringLiteral("MONEY");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Blob: return QStringLiteral("BLOB");
    case FieldType::AutoInc: return QStringLiteral("AUTOINC");
    case FieldType::VarChar: return QStringLiteral("VARCHAR(%1)").arg(size);
    case FieldType::Char: return QStringLiteral("CHAR(%1)").arg(size);
    }
    // Reached only for a value outside the enumerators; it falls back to INTEGER.
    return QStringLiteral("INTEGER");
}

int FieldDef::byteWidth() const {
    switch (type) {
    case FieldType::Integer: return 4;
    case FieldType::SmallInt: return 2;
    case FieldType::Money: return 8;
    case FieldType::Float: return 8;
    case FieldType::Date: return 4;
    case FieldType::Boolean: return 2;
    case FieldType::Blob: return 0;
    case FieldType::AutoInc: return 4;
    case FieldType::VarChar:
    case FieldType::Char: return size;
    }
    return 0;
}

bool FieldDef::isNumeric() const {
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Money:
    case FieldType::Float:
    case FieldType::AutoInc:
    case FieldType::Boolean: return true;
    default: return false;
    }
}

FieldDef fieldFromDeclared(const QString& name, const QString& declared, bool* ok) {
    static const QRegularExpression sized(
        QStringLiteral("^\\s*(VARCHAR|CHARACTER|CHAR|NVARCHAR|TEXT)\\s*\\(\\s*(\\d+)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (ok) *ok = true;
    // The text is trimmed and uppercased first, so " money " reads as Money. A sized form such as
    // "NVARCHAR ( 20 )" or "TEXT(10)" becomes VarChar of that size, while sized CHAR and CHARACTER
    // become Char.
    const QString t = declared.trimmed().toUpper();
    auto m = sized.match(t);
    if (m.hasMatch()) {
        const QString k = m.captured(1);
        const int n = m.captured(2).toInt();
        return FieldDef(name, (k == "CHAR" || k == "CHARACTER") ? FieldType::Char : FieldType::VarChar, n);
    }
    if (t == "INTEGER" || t == "INT" || t == "LARGEINT" || t == "BIGINT") return FieldDef(name, FieldType::Integer);
    if (t == "SMALLINT" || t == "WORD") return FieldDef(name, FieldType::SmallInt);
    if (t == "MONEY" || t == "CURRENCY") return FieldDef(name, FieldType::Money);
    if (t == "FLOAT" || t == "REAL" || t == "DOUBLE") return FieldDef(name, FieldType::Float);
    if (t == "DATE") return FieldDef(name, FieldType::Date);
    if (t == "BOOLEAN" || t == "BOOL") return FieldDef(name, FieldType::Boolean);
    if (t == "BLOB" || t == "GRAPHIC" || t == "MEMO") return FieldDef(name, FieldType::Blob);
    if (t == "AUTOINC") return FieldDef(name, FieldType::AutoInc);
    // Unsized text types read as VarChar of size 0; an unsized CHAR becomes VarChar, not Char.
    if (t == "VARCHAR" || t == "TEXT" || t == "CHAR") return FieldDef(name, FieldType::VarChar, 0);
    // An unknown type still returns a usable field, unbounded text, with *ok set false when the
    // caller asked for it.
    if (ok) *ok = false;
    return FieldDef(name, FieldType::VarChar, 0);
}

int TableDef::fieldIndex(const QString& f) const {
    // Linear, case-insensitive scan; when two fields share a name, the first one wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(f, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

const FieldDef* TableDef::field(const QString& f) const {
    int i = fieldIndex(f);
    // The pointer points into fields and is valid only while that list is not changed.
    return i < 0 ? nullptr : &fields[i];
}

FieldDef Int(const QString& n) { return FieldDef(n, FieldType::Integer); }
FieldDef Small(const QString& n) { return FieldDef(n, FieldType::SmallInt); }
FieldDef Money(const QString& n) { return FieldDef(n, FieldType::Money); }
FieldDef Flt(const QString& n) { return FieldDef(n, FieldType::Float); }
FieldDef DateF(const QString& n) { return FieldDef(n, FieldType::Date); }
FieldDef Bool(const QString& n) { return FieldDef(n, FieldType::Boolean); }
FieldDef BlobF(const QString& n) { return FieldDef(n, FieldType::Blob); }
FieldDef AutoInc(const QString& n) { return FieldDef(n, FieldType::AutoInc); }
FieldDef VarChar(const QString& n, int size) { return FieldDef(n, FieldType::VarChar, size); }
FieldDef CharF(const QString& n, int size) { return FieldDef(n, FieldType::Char, size); }

QList<FieldDef> fieldRange(const QString& prefix, int from, int to, FieldType type, int size,
                           Digits digits, int width) {
    QList<FieldDef> out;
    // Returns an empty list when from is greater than to. Zero padding is applied before any
    // full-width conversion, so width 2 with Fullwidth turns 5 into ０５.
    for (int i = from; i <= to; ++i) {
        QString num = QString::number(i);
        if (width > 0) num = num.rightJustified(width, QLatin1Char('0'));
        if (digits == Digits::Fullwidth) {
            // Shifts each ASCII digit by its distance from '0' onto U+FF10, the full-width zero,
            // so '7' becomes '７'.
            for (QChar& c : num) c = QChar(c.unicode() - '0' + 0xFF10);
        }
        out.append(FieldDef(prefix + num, type, size));
    }
    return out;
}

}  // namespace pel::db
