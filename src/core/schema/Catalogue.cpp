/*
 * Turns the compact layout texts into table definitions once and hands them out by folder and
 * name. parseFields splits a layout on ';', cuts each item at its first blank into a name and a
 * declared type, and expands a brace range into one name per number before db::fieldFromDeclared
 * makes each field. build adds the key and the named indexes, and buildAll does this for a whole
 * list. catalogue builds all three folder lists as statics on its first call, so the pointers that
 * findTable returns stay valid. findTable also matches the shared kamoku3 layout for the data
 * folder, and table throws on a miss.
 */
#include "core/schema/Catalogue.h"

#include "core/schema/CatalogueText.h"

#include <QRegularExpression>

#include <stdexcept>

namespace pel::schema {

namespace {

int digitValue(QChar c) {
    // Full-width digits map to 0..9 by their offset from the full-width zero; other characters go
    // to QChar::digitValue.
    if (c >= QChar(u'０') && c <= QChar(u'９')) return c.unicode() - u'０';
    return c.digitValue();
}

int numberValue(const QString& digits) {
    int v = 0;
    // Reads the digits in base 10, so "０５" gives 0*10+5 = 5 and an empty string gives 0.
    for (QChar c : digits) v = v * 10 + digitValue(c);
    return v;
}

// The number n written like the template: zero-padded to its width, full-width when it is.
QString numberText(int n, const QString& like) {
    // n = 3 with the template "00" gives "03"; rightJustified never truncates, so 10 with the
    // template "1" stays "10".
    QString s = QString::number(n).rightJustified(like.size(), u'0');
    // Only the template's first character decides; every character, the padding zeros included,
    // then moves to its full-width form.
    if (!like.isEmpty() && like[0] >= QChar(u'０') && like[0] <= QChar(u'９')) {
        for (QChar& c : s) c = QChar(u'０' + (c.unicode() - u'0'));
    }
    return s;
}

QList<db::FieldDef> parseFields(const char* tableName, const char* text) {
    // The greedy first group takes the last brace pair in a name, and the rest of the name is kept
    // as the suffix.
    static const QRegularExpression range(
        QStringLiteral("^(.*)\\{([0-9０-９]+)\\.\\.([0-9０-９]+)\\}(.*)$"));
    QList<db::FieldDef> out;
    // SkipEmptyParts drops the empty piece after the trailing ';' of every layout.
    const QStringList parts = QString::fromUtf8(text).split(u';', Qt::SkipEmptyParts);
    for (const QString& raw : parts) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        const qsizetype blank = item.indexOf(u' ');
        // After trimming, -1 means there is no blank between name and type, so the item throws
        // with the table name.
        if (blank <= 0) throw std::logic_error(std::string("catalogue: bad field in ") + tableName);
        const QString name = item.left(blank);
        const QString declared = item.mid(blank + 1).trimmed();
        QStringList names;
        // "A{00..25}" gives A00 … A25, and "補正額{１..５}" gives five names with full-width numbers; a
        // range whose from is above its to gives no fields at all.
        if (const auto m = range.match(name); m.hasMatch()) {
            const int from = numberValue(m.captured(2));
            const int to = numberValue(m.captured(3));
            for (int n = from; n <= to; ++n)
                names << m.captured(1) + numberText(n, m.captured(2)) + m.captured(4);
        } else {
            names << name;
        }
        for (const QString& n : names) {
            bool ok = false;
            // Every expanded name gets the same declared type; an unknown type comes back through
            // ok and becomes a logic_error.
            out << db::fieldFromDeclared(n, declared, &ok);
            if (!ok)
                throw std::logic_error(std::string("catalogue: bad type in ") + tableName);
        }
    }
    return out;
}

QStringList splitList(const char* text) {
    // A null or empty text gives an empty list, so a table with key "" has no key fields.
    if (!text || !*text) return {};
    return QString::fromUtf8(text).split(u';', Qt::SkipEmptyParts);
}

db::TableDef build(const text::TableText& t) {
    db::TableDef def;
    def.name = QString::fromUtf8(t.name);
    def.fields = parseFields(t.name, t.fields);
    def.key = splitList(t.key);
    for (const text::IndexText& ix : t.indexes) {
        // The index slots fill from the front, so the first slot with a null name ends the list.
        if (!ix.name) break;
        db::IndexDef idx;
        idx.name = QString::fromUtf8(ix.name);
        idx.fields = splitList(ix.fields);
        def.indexes << idx;
    }
    return def;
}

QList<db::TableDef> buildAll(std::span<const text::TableText> texts) {
    QList<db::TableDef> out;
    for (const auto& t : texts) out << build(t);
    return out;
}

const db::TableDef* findIn(const QList<db::TableDef>& list, const QString& name) {
    for (const auto& t : list)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

}  // namespace

const QList<db::TableDef>& catalogue(Folder folder) {
    // Each list is built on the first call only; a bad layout throws from here.
    static const QList<db::TableDef> program = buildAll(text::programTables());
    static const QList<db::TableDef> data = buildAll(text::dataTables());
    static const QList<db::TableDef> work = buildAll(text::workTables());
    switch (folder) {
    case Folder::Program: return program;
    case Folder::Data: return data;
    // Work breaks out of the switch, so it gets the list returned after it.
    case Folder::Work: break;
    }
    return work;
}

const db::TableDef* findTable(Folder folder, const QString& name) {
    if (const auto* t = findIn(catalogue(folder), name)) return t;
    if (folder == Folder::Data) {
        // Built on the first data-folder miss only, after the search of the data list has failed.
        static const db::TableDef kamoku3 = build(text::kamoku3());
        if (kamoku3.name.compare(name, Qt::CaseInsensitive) == 0) return &kamoku3;
    }
    return nullptr;
}

const db::TableDef& table(Folder folder, const QString& name) {
    if (const auto* t = findTable(folder, name)) return *t;
    throw std::out_of_range("catalogue: no table " + name.toStdString());
}

}  // namespace pel::schema
