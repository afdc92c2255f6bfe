#pragma once
// Declarative table layouts: the catalogue lists fields in order with their types, the key and the
// secondary indexes, and the layer generates the DDL from it. Declared types are kept as text in
// the DDL (VARCHAR(40), MONEY, SMALLINT, DATE, BOOLEAN, AUTOINC ...) so that a field's type and
// width can be read back from the file (Database::fields).
#include <QString>
#include <QStringList>
#include <QList>

namespace pel::db {

enum class FieldType {
    Integer,   // INTEGER, 32-bit
    SmallInt,  // SMALLINT, 16-bit (range checked on write)
    Money,     // MONEY: yen as REAL rounded to 4 decimals on write
    Float,     // FLOAT: double
    Date,      // DATE: ISO text 'YYYY-MM-DD' (QDate in and out)
    Boolean,   // BOOLEAN: 0/1
    Blob,      // BLOB
    AutoInc,   // AUTOINC: numbered by the engine when written empty
    VarChar,   // VARCHAR(n): at most n bytes of CP932, cut on write without splitting a character
    Char,      // CHAR(n) / CHARACTER(n): as VARCHAR(n)
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::Integer;
    int size = 0;  // bytes for VarChar/Char, 0 otherwise

    FieldDef() = default;
    FieldDef(QString n, FieldType t, int s = 0) : name(std::move(n)), type(t), size(s) {}

    // Declared type text as written in the DDL: "VARCHAR(40)", "MONEY", "SMALLINT" ...
    QString declaredType() const;
    // Byte width the engine would report: VarChar/Char their size, Integer 4, SmallInt 2,
    // Money/Float 8, Date 4, Boolean 2, AutoInc 4, Blob 0.
    int byteWidth() const;
    bool isNumeric() const;  // Integer, SmallInt, Money, Float, AutoInc, Boolean
    bool isText() const { return type == FieldType::VarChar || type == FieldType::Char; }
    bool operator==(const FieldDef&) const = default;
};

// Reads a declared type ("VARCHAR(40)", "CHARACTER(20)", "money", "INT" ...) back; unknown types
// read as VarChar of size 0 (unbounded text). *ok is false for unknown types.
FieldDef fieldFromDeclared(const QString& name, const QString& declared, bool* ok = nullptr);

struct IndexDef {
    QString name;        // logical name ("hizuke"); the physical name is "<table>_<name>"
    QStringList fields;  // in order
    bool unique = false;
    bool operator==(const IndexDef&) const = default;
};

struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QStringList key;  // empty: no key, rows stay in insertion order
    QList<IndexDef> indexes;

    int fieldIndex(const QString& field) const;  // case-insensitive, -1 when missing
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    const FieldDef* field(const QString& field) const;
};

// Builders for the catalogue's long lists.
FieldDef Int(const QString& name);
FieldDef Small(const QString& name);
FieldDef Money(const QString& name);
FieldDef Flt(const QString& name);
FieldDef DateF(const QString& name);
FieldDef Bool(const QString& name);
FieldDef BlobF(const QString& name);
FieldDef AutoInc(const QString& name);
FieldDef VarChar(const QString& name, int size);
FieldDef CharF(const QString& name, int size);

// fieldRange("PM", 1, 15, FieldType::Integer) -> PM1 .. PM15. A non-empty digits string gives
// full-width or zero-padded suffixes: fieldRange("補正額", 1, 5, Money, 0, Fullwidth) -> 補正額１..５;
// width pads with zeros: fieldRange("A", 0, 25, SmallInt, 0, Ascii, 2) -> A00 .. A25.
enum class Digits { Ascii, Fullwidth };
QList<FieldDef> fieldRange(const QString& prefix, int from, int to, FieldType type, int size = 0,
                           Digits digits = Digits::Ascii, int width = 0);

}  // namespace pel::db
