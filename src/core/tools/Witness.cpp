#include "core/tools/Witness.h"

#include "core/tools/PageBytes.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>
#include <QSet>

namespace pel::core::tools {

namespace {

// A fingerprint of values as the engine compares them in an index: a number the same whether
// stored as an integer or as a real of that value, text and blobs by their bytes.
quint64 fingerprint(const QList<StoredValue>& values) {
    quint64 h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const uchar*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const StoredValue& v : values) {
        uchar tag = 0;
        switch (v.kind) {
        case StoredValue::Kind::Null: tag = 0; mix(&tag, 1); break;
        case StoredValue::Kind::Integer:
        case StoredValue::Kind::Real: {
            const double d = v.kind == StoredValue::Kind::Integer ? double(v.i) : v.d;
            const bool integral = v.kind == StoredValue::Kind::Integer ||
                                  (d >= -9.2e18 && d <= 9.2e18 && d == double(qint64(d)));
            tag = integral ? 1 : 2;
            mix(&tag, 1);
            if (integral) {
                const qint64 i = v.kind == StoredValue::Kind::Integer ? v.i : qint64(d);
                mix(&i, sizeof i);
            } else {
                mix(&d, sizeof d);
            }
            break;
        }
        case StoredValue::Kind::Text:
        case StoredValue::Kind::Blob:
            tag = v.kind == StoredValue::Kind::Text ? 3 : 4;
            mix(&tag, 1);
            const qint64 n = v.bytes.size();
            mix(&n, sizeof n);
            mix(v.bytes.constData(), size_t(n));
            break;
        }
    }
    return h;
}

// The values of the row at `columns`, the row-number column as the row number.
QList<StoredValue> keyOf(const PageRow& row, const QList<int>& columns, int rowidCol) {
    QList<StoredValue> out;
    for (int c : columns) {
        StoredValue v = c < row.values.size() ? row.values[c] : StoredValue();
        if (c == rowidCol && v.kind == StoredValue::Kind::Null) {
            v.kind = StoredValue::Kind::Integer;
            v.i = row.rowid;
        }
        out << v;
    }
    return out;
}

const QPair<qint64, quint64>* find(const IndexKeys& ix, qint64 rowid) {
    auto it = std::lower_bound(ix.entries.cbegin(), ix.entries.cend(), rowid,
                               [](const QPair<qint64, quint64>& e, qint64 id) { return e.first < id; });
    return it != ix.entries.cend() && it->first == rowid ? &*it : nullptr;
}

// The entries of one index tree: its records (the indexed values, then the row number).
class IndexWalk {
public:
    IndexWalk(PageReader& pages, std::function<bool(const QList<StoredValue>&)> take)
        : pages_(pages), take_(std::move(take)) {}

    bool whole = true;
    QSet<qint64> overflow;  // overflow pages its entries continue on
    QSet<qint64> led;       // every page of the file the tree leads to, read or not

    void walk(qint64 n, int depth) {
        if (n >= 2 && n <= pages_.pageCount()) led.insert(n);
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
    std::function<bool(const QList<StoredValue>&)> take_;  // false: the entry is not one of the index's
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
        if (!take_(values)) whole = false;
    }
};

}  // namespace

bool TableWitness::names(qint64 rowid) const {
    return std::any_of(indexes.cbegin(), indexes.cend(), [&](const IndexKeys& ix) { return find(ix, rowid) != nullptr; });
}

namespace {

struct Votes {
    int for_ = 0, against = 0;
};

Votes votesOf(const QList<IndexKeys>& indexes, const PageRow& row, int rowidCol) {
    Votes v;
    for (const IndexKeys& ix : indexes) {
        if (const auto* e = find(ix, row.rowid))
            ++(e->second == fingerprint(keyOf(row, ix.columns, rowidCol)) ? v.for_ : v.against);
        else if (ix.whole)
            ++v.against;
    }
    return v;
}

}  // namespace

bool TableWitness::names(const PageRow& row, int rowidCol, bool treeAgainst) const {
    const Votes v = votesOf(indexes, row, rowidCol);
    return v.for_ > v.against + (treeAgainst ? 1 : 0);
}

bool TableWitness::denies(const PageRow& row, int rowidCol, bool fromTree) const {
    const Votes v = votesOf(indexes, row, rowidCol);
    return v.against > v.for_ + (fromTree ? 1 : 0);
}

QList<const IndexKeys*> TableWitness::contradicting(const PageRow& row, int rowidCol) const {
    QList<const IndexKeys*> out;
    for (const IndexKeys& ix : indexes)
        if (const auto* e = find(ix, row.rowid); e && e->second != fingerprint(keyOf(row, ix.columns, rowidCol))) out << &ix;
    return out;
}

bool TableWitness::contradicts(const PageRow& row, int rowidCol) const {
    QSet<int> differ, agree;
    for (const IndexKeys& ix : indexes) {
        const auto* e = find(ix, row.rowid);
        if (!e) continue;
        for (int c : ix.columns) (e->second == fingerprint(keyOf(row, ix.columns, rowidCol)) ? agree : differ).insert(c);
    }
    return !differ.subtract(agree).isEmpty();
}

QHash<qint64, QList<StoredValue>> indexValues(PageReader& pages, qint64 root, const QSet<qint64>& rowids) {
    QHash<qint64, QList<StoredValue>> out;
    IndexWalk w(pages, [&](const QList<StoredValue>& e) {
        if (rowids.contains(e.last().i)) out.insert(e.last().i, e.mid(0, e.size() - 1));
        return true;
    });
    w.walk(root, 0);
    return out;
}

QSet<qint64> staleEntries(const QHash<qint64, qint64>& leafOf) {
    QHash<qint64, int> onLeaf;  // per leaf, the rows the index gives otherwise
    for (auto it = leafOf.cbegin(); it != leafOf.cend(); ++it) ++onLeaf[it.value()];
    QSet<qint64> stale, leaves;
    for (auto it = leafOf.cbegin(); it != leafOf.cend(); ++it) {
        // Alone on its leaf: a row that changed by itself (a bit turned over) as much as a line
        // corrected alone; which, the file does not show.
        if (onLeaf.value(it.value()) == 1) continue;
        stale.insert(it.key());
        leaves.insert(it.value());
    }
    if (leaves.size() < 2 || stale.size() <= leaves.size()) stale.clear();
    return stale;
}

QList<qint64> TableWitness::rowids() const {
    QList<qint64> out;
    for (const IndexKeys& ix : indexes)
        for (const auto& e : ix.entries) out << e.first;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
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
    // With a UNIQUE constraint beside it, which of the engine's indexes is the key's cannot be
    // told from the text.
    if (createTable.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)) return {};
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
        IndexKeys keys;
        keys.columns = at;
        keys.root = ix.rootPage;
        IndexWalk w(pages, [&](const QList<StoredValue>& e) {
            if (e.size() != at.size() + 1) return false;
            keys.entries.append({e.last().i, fingerprint(e.mid(0, at.size()))});
            return true;
        });
        w.walk(ix.rootPage, 0);
        std::sort(keys.entries.begin(), keys.entries.end());
        // An entry per row, each row once: an index page copied over another names rows twice.
        keys.whole = w.whole;
        for (qsizetype i = 1; i < keys.entries.size() && keys.whole; ++i)
            keys.whole = keys.entries[i].first != keys.entries[i - 1].first;
        // A root another page holds byte for byte is one of two pages alike, one a copy of the
        // other (another index's page copied over it): the entries it holds are no witness of
        // this table's rows. Only empty pages are left alike by the engine.
        if (keys.entries.isEmpty() || !pages.hasTwin(ix.rootPage)) {
            TableWitness& t = tables_[ix.table.toLower()];
            t.whole |= keys.whole;
            t.indexes << keys;
        }
        // Its overflow pages held no rows of a table; nor did a page it leads to that is no page
        // of a table's tree (one of its own, or one damage wrote over).
        pages.settle(w.overflow);
        QSet<qint64> own;
        for (qint64 n : w.led)
            if (const int type = pages.pageType(n); type != 0x0d && type != 0x05) own.insert(n);
        pages.settle(own);
    }
}

FoundIndex readFoundIndex(PageReader& pages, qint64 root) {
    FoundIndex f;
    f.root = root;
    IndexWalk w(pages, [&](const QList<StoredValue>& e) {
        // Every entry of one index holds as many values: one of another shape is no entry of it.
        if (f.width == 0) f.width = int(e.size()) - 1;
        if (e.size() != f.width + 1 || f.width < 1) return false;
        f.entries.append({e.last().i, fingerprint(e.mid(0, f.width))});
        return true;
    });
    w.walk(root, 0);
    std::sort(f.entries.begin(), f.entries.end());
    f.whole = w.whole;
    for (qsizetype i = 1; i < f.entries.size() && f.whole; ++i) f.whole = f.entries[i].first != f.entries[i - 1].first;
    f.pages = w.overflow;
    for (qint64 n : std::as_const(w.led))
        if (const int type = pages.pageType(n); type != 0x0d && type != 0x05) f.pages.insert(n);
    return f;
}

quint64 indexFingerprint(const PageRow& row, const QList<int>& columns, int rowidCol) {
    return fingerprint(keyOf(row, columns, rowidCol));
}

void Witnesses::add(PageReader& pages, const QString& table, const FoundIndex& found, const QList<int>& columns, bool mayBeWhole) {
    IndexKeys keys;
    keys.columns = columns;
    keys.root = found.root;
    keys.entries = found.entries;
    keys.found = true;
    keys.mayBeWhole = mayBeWhole && found.whole;
    tables_[table.toLower()].indexes << keys;
    // Its pages held no rows of a table: accounted for.
    pages.settle(found.pages);
}

const TableWitness* Witnesses::of(const QString& table) const {
    const auto it = tables_.constFind(table.toLower());
    return it == tables_.constEnd() ? nullptr : &*it;
}

}  // namespace pel::core::tools
