#include "core/tools/Witness.h"

#include <QRegularExpression>
#include <QSet>

namespace pel::core::tools {

namespace {

constexpr int kMaxDepth = 20;  // the engine's own limit for the depth of a tree

int readVarint(const uchar* p, const uchar* end, quint64* v) {
    quint64 x = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        if (i == 8) {
            *v = (x << 8) | p[i];
            return 9;
        }
        x = (x << 7) | (p[i] & 0x7f);
        if (!(p[i] & 0x80)) {
            *v = x;
            return i + 1;
        }
    }
    return 0;
}

quint32 be32(const uchar* p) { return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3]; }
int be16(const uchar* p) { return (p[0] << 8) | p[1]; }

bool sameValue(const StoredValue& a, const StoredValue& b) {
    using K = StoredValue::Kind;
    const bool na = a.kind == K::Integer || a.kind == K::Real, nb = b.kind == K::Integer || b.kind == K::Real;
    if (na && nb) {
        if (a.kind == K::Integer && b.kind == K::Integer) return a.i == b.i;
        return (a.kind == K::Integer ? double(a.i) : a.d) == (b.kind == K::Integer ? double(b.i) : b.d);
    }
    if (a.kind != b.kind) return false;
    return a.kind == K::Null || a.bytes == b.bytes;
}

// The entries of one index tree: its records (the indexed values, then the row number).
class IndexWalk {
public:
    explicit IndexWalk(PageReader& pages) : pages_(pages) {}

    QList<QList<StoredValue>> entries;
    bool whole = true;
    QSet<qint64> overflow;  // overflow pages its entries continue on

    void walk(qint64 n, int depth) {
        const uchar* pg = pages_.pageData(n);
        const int avail = pages_.pageBytes(n);
        const int hdr = n == 1 ? 100 : 0;
        if (!pg || n < 2 || seen_.contains(n) || depth > kMaxDepth || avail < hdr + 12) {
            whole = false;
            return;
        }
        seen_.insert(n);
        const uchar type = pg[hdr];
        if (type != 0x02 && type != 0x0a) {
            whole = false;
            return;
        }
        const bool interior = type == 0x02;
        const int ptrs = hdr + (interior ? 12 : 8);
        const int cells = be16(pg + hdr + 3);
        const int limit = qMin(pages_.usableSize(), avail);
        if (ptrs + 2 * cells > limit) {
            whole = false;
            return;
        }
        for (int i = 0; i < cells; ++i) {
            const int off = be16(pg + ptrs + 2 * i);
            if (off < ptrs + 2 * cells || off + (interior ? 5 : 1) > limit) {
                whole = false;
                continue;
            }
            // The entries of an interior page lie between those of its children.
            if (interior) walk(be32(pg + off), depth + 1);
            entry(pg, limit, off + (interior ? 4 : 0));
        }
        if (interior) walk(be32(pg + hdr + 8), depth + 1);
    }

private:
    PageReader& pages_;
    QSet<qint64> seen_;

    void entry(const uchar* pg, int limit, int at) {
        const uchar* end = pg + limit;
        const uchar* p = pg + at;
        quint64 size = 0;
        const int n = readVarint(p, end, &size);
        const qint64 u = pages_.usableSize();
        if (!n || size > quint64(pages_.pageCount()) * quint64(u)) {
            whole = false;
            return;
        }
        p += n;
        // How much of an index entry stays on its page.
        const qint64 x = ((u - 12) * 64 / 255) - 23;
        qint64 local = qint64(size);
        if (local > x) {
            const qint64 m = ((u - 12) * 32 / 255) - 23;
            const qint64 k = m + ((qint64(size) - m) % (u - 4));
            local = k <= x ? k : m;
        }
        if (p + local > end) {
            whole = false;
            return;
        }
        QByteArray rec(reinterpret_cast<const char*>(p), qsizetype(local));
        if (local < qint64(size)) {
            if (p + local + 4 > end) {
                whole = false;
                return;
            }
            qint64 next = be32(p + local);
            QSet<qint64> chain;
            while (rec.size() < qsizetype(size)) {
                const uchar* ov = pages_.pageData(next);
                const qint64 take = qMin<qint64>(u - 4, qint64(size) - rec.size());
                if (!ov || chain.contains(next) || take + 4 > pages_.pageBytes(next)) {
                    whole = false;
                    return;
                }
                chain.insert(next);
                rec.append(reinterpret_cast<const char*>(ov + 4), qsizetype(take));
                next = be32(ov);
            }
            overflow.unite(chain);
        }
        QList<StoredValue> values;
        if (!PageReader::decodeRecord(rec, &values) || values.isEmpty() ||
            values.last().kind != StoredValue::Kind::Integer) {
            whole = false;
            return;
        }
        entries << values;
    }
};

}  // namespace

bool TableWitness::names(const PageRow& row, int rowidCol) const {
    const auto it = named.constFind(row.rowid);
    if (it == named.constEnd()) return false;
    for (const auto& [col, value] : *it) {
        StoredValue have = col < row.values.size() ? row.values[col] : StoredValue();
        if (col == rowidCol && have.kind == StoredValue::Kind::Null) {
            have.kind = StoredValue::Kind::Integer;
            have.i = row.rowid;
        }
        if (!sameValue(have, value)) return false;
    }
    return true;
}

bool TableWitness::denies(const PageRow& row, int rowidCol) const {
    if (names(row, rowidCol)) return false;
    return whole || names(row.rowid);
}

QStringList Witnesses::columnList(const QString& list) {
    static const QRegularExpression column(
        QStringLiteral(R"(^\s*("(?:[^"]|"")+"|\[[^\]]+\]|`[^`]+`|[A-Za-z_\x{80}-\x{10FFFF}][\w\x{80}-\x{10FFFF}]*)\s*(COLLATE\s+\w+\s*)?(ASC|DESC)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QRegularExpressionMatch c = column.match(part);
        if (!c.hasMatch()) return {};
        QString name = c.captured(1);
        if (name.startsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        else if (name.startsWith(QLatin1Char('[')) || name.startsWith(QLatin1Char('`')))
            name = name.mid(1, name.size() - 2);
        out << name;
    }
    return out;
}

QStringList Witnesses::indexColumns(const QString& sql) {
    // CREATE [UNIQUE] INDEX [IF NOT EXISTS] name ON table (col [COLLATE x] [ASC|DESC], …)
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s.*\sON\s[^(]*\(([^()]*)\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(sql);
    return m.hasMatch() ? columnList(m.captured(2)) : QStringList();
}

QStringList Witnesses::keyColumns(const QString& createTable) {
    static const QRegularExpression pk(QStringLiteral(R"(PRIMARY\s+KEY\s*\(([^()]*)\))"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pk.match(createTable);
    return m.hasMatch() ? columnList(m.captured(1)) : QStringList();
}

void Witnesses::read(PageReader& pages, const QList<IndexEntry>& indexes,
                     const std::function<QStringList(const QString&)>& columns,
                     const std::function<QStringList(const QString&)>& keyColumns) {
    for (const IndexEntry& ix : indexes) {
        if (ix.rootPage < 2 || ix.table.isEmpty()) continue;
        const QStringList cols = columns(ix.table);
        if (cols.isEmpty()) continue;
        // A key the engine made for the table has no text of its own: its columns are the key's.
        const QStringList indexed = ix.sql.isEmpty() ? keyColumns(ix.table) : indexColumns(ix.sql);
        if (indexed.isEmpty()) continue;
        QList<int> at;
        for (const QString& c : indexed) {
            int found = -1;
            for (int i = 0; i < cols.size() && found < 0; ++i)
                if (cols[i].compare(c, Qt::CaseInsensitive) == 0) found = i;
            at << found;
        }
        if (at.contains(-1)) continue;
        IndexWalk w(pages);
        w.walk(ix.rootPage, 0);
        TableWitness& t = tables_[ix.table.toLower()];
        // An entry per row, each row once: an index page copied over another names rows twice.
        QSet<qint64> rowids;
        bool whole = w.whole;
        for (const QList<StoredValue>& e : w.entries) {
            if (e.size() != at.size() + 1) {
                whole = false;
                continue;
            }
            const qint64 rowid = e.last().i;
            if (rowids.contains(rowid)) whole = false;
            rowids.insert(rowid);
            QList<QPair<int, StoredValue>>& vals = t.named[rowid];
            for (int i = 0; i < at.size(); ++i) {
                bool have = false;
                for (const auto& v : vals) have |= v.first == at[i];
                if (!have) vals.append({at[i], e[i]});
            }
        }
        t.whole |= whole;
        // Its overflow pages held no rows of a table.
        pages.settle(w.overflow);
    }
}

const TableWitness* Witnesses::of(const QString& table) const {
    const auto it = tables_.constFind(table.toLower());
    return it == tables_.constEnd() ? nullptr : &*it;
}

}  // namespace pel::core::tools
