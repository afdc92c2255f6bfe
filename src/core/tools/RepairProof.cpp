#include "core/tools/RepairProof.h"

#include "core/tools/PageBytes.h"
#include "core/tools/PageReader.h"
#include "core/tools/RepairReport.h"
#include "core/tools/Witness.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaText.h"

#include <QSet>

#include <algorithm>

namespace pel::core {

using tools::PageReader;
using tools::PageRow;
using tools::StoredValue;

namespace {

StoredValue valueOf(const db::Statement& st, int i) {
    StoredValue v;
    switch (st.stored(i)) {
    case db::Statement::Stored::Integer:
        v.kind = StoredValue::Kind::Integer;
        v.i = st.toInt(i);
        break;
    case db::Statement::Stored::Real:
        v.kind = StoredValue::Kind::Real;
        v.d = st.toDouble(i);
        break;
    case db::Statement::Stored::Text:
    case db::Statement::Stored::Blob: {
        v.kind = st.stored(i) == db::Statement::Stored::Text ? StoredValue::Kind::Text : StoredValue::Kind::Blob;
        const std::string_view b = st.utf8(i);
        v.bytes = QByteArray(b.data(), qsizetype(b.size()));
        break;
    }
    case db::Statement::Stored::Null: break;
    }
    return v;
}

// Every page each tree of the damaged file reaches, counted: a page reached twice, or by a tree
// that leads where no page of it can be, is no page accounted for.
class Census {
public:
    explicit Census(PageReader& pages) : pages_(pages) {}

    // Walks the tree rooted at `root` (a table tree, or an index tree), noting `owner` on every
    // page it reaches: interior pages, leaves and the pages long values continue on. False when
    // a page it leads to cannot be read as a page of it.
    bool walk(qint64 root, const QString& owner, bool index) {
        QSet<qint64> seen;
        return down(root, 0, owner, index, seen);
    }
    void note(qint64 n, const QString& owner) { owners_[n] << owner; }
    const QHash<qint64, QStringList>& owners() const { return owners_; }
    // The pages long values continue on: what they hold no index proves.
    const QSet<qint64>& longValues() const { return longValues_; }

private:
    bool down(qint64 n, int depth, const QString& owner, bool index, QSet<qint64>& seen) {
        if (n >= 1 && n <= pages_.pageCount()) note(n, owner);
        // A page past the count the header gives is no page of the file the engine reads.
        if (n < 1 || n > pages_.headerPageCount() || seen.contains(n) || depth > tools::kMaxDepth) return false;
        seen.insert(n);
        const uchar* pg = pages_.pageData(n);
        const int avail = pages_.pageBytes(n);
        const int hdr = n == 1 ? 100 : 0;
        if (!pg || avail < hdr + 12) return false;
        const uchar type = pg[hdr];
        const bool interior = type == (index ? 0x02 : 0x05);
        if (!interior && type != (index ? 0x0a : 0x0d)) return false;
        const int limit = qMin(pages_.usableSize(), avail);
        const int ptrs = hdr + (interior ? 12 : 8);
        const int cells = tools::be16(pg + hdr + 3);
        if (ptrs + 2 * cells > limit) return false;
        bool whole = true;
        for (int i = 0; i < cells; ++i) {
            const int off = tools::be16(pg + ptrs + 2 * i);
            if (off < ptrs + 2 * cells || off + 4 > limit) {
                whole = false;
                continue;
            }
            const uchar* p = pg + off;
            if (interior) {
                whole = down(tools::be32(p), depth + 1, owner, index, seen) && whole;
                p += 4;
                if (!index) continue;  // a table's interior cell holds only a row number
            }
            quint64 size = 0, id = 0;
            int k = tools::readVarint(p, pg + limit, &size);
            if (!k) {
                whole = false;
                continue;
            }
            p += k;
            if (!index && !interior) {
                k = tools::readVarint(p, pg + limit, &id);
                if (!k) {
                    whole = false;
                    continue;
                }
                p += k;
            }
            whole = overflow(p, pg + limit, size, index, owner) && whole;
        }
        if (interior) whole = down(tools::be32(pg + hdr + 8), depth + 1, owner, index, seen) && whole;
        return whole;
    }

    // The pages a cell's payload of `size` bytes continues on, from p.
    bool overflow(const uchar* p, const uchar* end, quint64 size, bool index, const QString& owner) {
        const qint64 u = pages_.usableSize();
        if (size > quint64(pages_.pageCount()) * quint64(u)) return false;
        const qint64 x = index ? ((u - 12) * 64 / 255) - 23 : u - 35;
        qint64 local = qint64(size);
        if (local > x) {
            const qint64 m = ((u - 12) * 32 / 255) - 23;
            const qint64 k = m + ((qint64(size) - m) % (u - 4));
            local = k <= x ? k : m;
        }
        if (local == qint64(size)) return p + local <= end;
        if (p + local + 4 > end) return false;
        qint64 next = tools::be32(p + local), left = qint64(size) - local;
        QSet<qint64> chain;
        while (left > 0) {
            if (next >= 1 && next <= pages_.pageCount()) {
                note(next, owner);
                longValues_.insert(next);
            }
            if (next < 2 || next > pages_.headerPageCount() || chain.contains(next)) return false;
            chain.insert(next);
            const uchar* ov = pages_.pageData(next);
            if (!ov || pages_.pageBytes(next) < 4 + qMin<qint64>(u - 4, left)) return false;
            left -= u - 4;
            next = tools::be32(ov);
        }
        return true;
    }

    PageReader& pages_;
    QHash<qint64, QStringList> owners_;
    QSet<qint64> longValues_;
};

// A table of the damaged file as its list names it.
struct Listed {
    QString name;
    qint64 root = 0;
    QList<db::FieldDef> fields;
    int rowidCol = -1;
};

// The row-number column of a table (a single INTEGER key), from the catalogue or its stored text.
int rowidColumnOf(schema::Folder folder, const QString& name, const QString& sql, const QList<db::FieldDef>& fields) {
    QStringList key;
    if (const db::TableDef* def = schema::findTable(folder, name)) key = def->key;
    else key = tools::Witnesses::keyColumns(sql);
    if (key.size() != 1) return -1;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(key[0], Qt::CaseInsensitive) == 0)
            return fields[i].type == db::FieldType::Integer || fields[i].type == db::FieldType::AutoInc ? i : -1;
    return -1;
}

// The values of a row as they compare: trailing NULLs dropped (a record written before columns
// were added holds fewer), the row-number column as NULL (the record stores NULL for it).
QList<StoredValue> comparable(QList<StoredValue> v, int rowidCol) {
    if (rowidCol >= 0 && rowidCol < v.size()) v[rowidCol] = StoredValue();
    while (!v.isEmpty() && v.last().kind == StoredValue::Kind::Null) v.removeLast();
    return v;
}

quint64 wholeFingerprint(const PageRow& r, int rowidCol) {
    PageRow c{r.rowid, comparable(r.values, rowidCol), r.page};
    QList<int> all(c.values.size());
    std::iota(all.begin(), all.end(), 0);
    return tools::indexFingerprint(c, all, -1) ^ quint64(c.values.size());
}

using Keys = QList<QPair<qint64, quint64>>;

// How the census names the tree of an index of a table: the table's name after it.
const QString kIndexOf = QStringLiteral("index:");

class Proof {
public:
    Proof(PageReader& pages, db::Database& out, schema::Folder folder) : pages_(pages), out_(out), folder_(folder) {}

    RepairProof run(const QString& journalProblem) {
        RepairProof p;
        if (!journalProblem.isEmpty()) p.unproved << journalProblem;
        readRepaired(p);
        const QList<tools::PageSchemaEntry> list = pages_.schema(nullptr);
        Census census(pages_);
        census.walk(1, QStringLiteral("sqlite_schema"), false);
        QList<Listed> tables;
        QList<tools::IndexEntry> indexes;
        for (const tools::PageSchemaEntry& e : list) {
            if (e.type == QLatin1String("index")) {
                indexes.append({e.name, e.table, e.sql, e.rootPage});
                if (e.rootPage > 0) census.walk(e.rootPage, kIndexOf + e.table, true);
                continue;
            }
            if (e.type != QLatin1String("table") || e.rootPage <= 0) continue;
            Listed t{e.name, e.rootPage, {}, -1};
            if (!db::checkCreateTableText(e.sql, e.name, &t.fields))
                if (const db::TableDef* def = schema::findTable(folder_, e.name)) t.fields = def->fields;
            t.rowidCol = rowidColumnOf(folder_, e.name, e.sql, t.fields);
            // A table without row numbers is an index tree.
            const int type = pages_.pageType(e.rootPage);
            const bool asIndex = type == 0x0a || type == 0x02;
            if (!census.walk(e.rootPage, e.name, asIndex)) treeBroken_.insert(e.name.toLower());
            if (!asIndex) tables << t;
            listed_.insert(e.name.toLower());
        }
        freeList(census);
        QList<qint64> twice;
        accountPages(census, p, twice);
        tools::Witnesses witnesses;
        witnesses.read(
            pages_, indexes,
            [&](const QString& name) {
                for (const Listed& t : tables)
                    if (t.name.compare(name, Qt::CaseInsensitive) == 0) {
                        QStringList n;
                        for (const db::FieldDef& f : t.fields) n << f.name;
                        return n;
                    }
                return QStringList();
            },
            [&](const QString& name) {
                for (const tools::PageSchemaEntry& e : list)
                    if (e.type == QLatin1String("table") && e.name.compare(name, Qt::CaseInsensitive) == 0 && !e.sql.isEmpty())
                        return tools::Witnesses::keyColumns(e.sql);
                if (const db::TableDef* def = schema::findTable(folder_, name)) return def->key;
                return QStringList();
            });
        QSet<QString> listedNames;
        for (const Listed& t : tables) {
            listedNames.insert(t.name.toLower());
            if (isInternal(t.name)) continue;
            const QString have = repairedName(t.name);
            if (have.isEmpty()) {
                p.tables.insert(t.name, QStringLiteral("テーブルを作れませんでした"));
                continue;
            }
            const tools::TableWitness* w = witnesses.of(t.name);
            int wholeIndexes = 0, brokenIndexes = 0;
            for (const tools::IndexEntry& e : indexes)
                if (e.table.compare(t.name, Qt::CaseInsensitive) == 0) ++brokenIndexes;
            bool agree = true;
            QList<const tools::IndexKeys*> agreeing;
            QList<QPair<const tools::IndexKeys*, Disagreement>> disagreeing;
            if (w)
                for (const tools::IndexKeys& ix : w->indexes) {
                    if (!ix.whole) continue;
                    ++wholeIndexes;
                    Disagreement d = agreement(t, have, ix);
                    if (d.none()) agreeing << &ix;
                    else disagreeing.append({&ix, std::move(d)});
                }
            // An index whose writes were lost (stale) is outvoted where the table's tree reads whole
            // with every row of it back and another index agrees with every row both ways: the rows
            // it names that are not back none of those name, and the rows whose values it gives
            // otherwise are many over more than one leaf, more than one on each (one leaf alone,
            // or a row alone on its leaf, is leaves that changed; see staleEntries).
            if (!disagreeing.isEmpty()) {
                const bool treeWhole = !agreeing.isEmpty() && !treeBroken_.contains(t.name.toLower()) && treeBack(t, have);
                for (const auto& [ix, d] : std::as_const(disagreeing)) {
                    bool stale = treeWhole && d.unnamed.isEmpty();
                    const QSet<qint64> valuesOnly(d.otherValues.cbegin(), d.otherValues.cend());
                    for (qint64 id : d.notBack)
                        stale = stale && (valuesOnly.contains(id) || std::none_of(agreeing.cbegin(), agreeing.cend(), [&](const tools::IndexKeys* a) {
                                    return std::binary_search(a->entries.cbegin(), a->entries.cend(), qMakePair(id, quint64(0)),
                                                              [](const auto& x, const auto& y) { return x.first < y.first; });
                                }));
                    QHash<qint64, qint64> leafOf;
                    for (qint64 id : d.otherValues) leafOf.insert(id, pages_.leafAt(t.root, id));
                    stale = stale && (leafOf.isEmpty() || tools::staleEntries(leafOf).size() == leafOf.size());
                    agree = agree && stale;
                }
            }
            brokenIndexes -= wholeIndexes - int(disagreeing.size());
            if (wholeIndexes > 0) {
                if (!agree) p.tables.insert(have, QStringLiteral("索引と行が合わないため、すべての行が戻ったことを確かめられません"));
                else provedByIndex_.insert(have);
                if (agree && brokenIndexes > 0) p.indexOnly << have;
            } else if (!treeBack(t, have, false)) {
                // No index speaks for it: its tree does, as far as it reads (the pages it could not
                // read are accounted for with the file's).
                p.tables.insert(have, QStringLiteral("木で読めた行の一部が戻っていないため、すべての行が戻ったことを確かめられません"));
            }
        }
        // A page reached twice hides no row where every table whose tree reaches it is proved by
        // its indexes (the other reaching it the free list, or an index, holding no rows); but
        // a page a long value continues on holds what no index covers (a description led into
        // another's chain by a copy over one of its pages).
        twice.removeIf([&](qint64 n) {
            if (census.longValues().contains(n)) return false;
            const QStringList owners = census.owners().value(n);
            return std::all_of(owners.cbegin(), owners.cend(), [&](const QString& o) {
                return o == QLatin1String("free") || o.startsWith(kIndexOf) || provedByIndex_.contains(repairedName(o));
            });
        });
        if (!twice.isEmpty())
            p.unproved << QStringLiteral("%1 ページ（ページ %2 など）を二か所から参照していました").arg(twice.size()).arg(twice.first());
        // A table the list does not name (its entry lost) is proved only by its pages: every
        // page of the file accounted for, none could have held a row of it that did not come back.
        for (auto it = p.rows.cbegin(); it != p.rows.cend(); ++it)
            if (!listedNames.contains(it.key().toLower()) && !isInternal(it.key()) && it.key() != keptApartTable() &&
                !p.unproved.isEmpty())
                p.tables.insert(it.key(), QStringLiteral("テーブルの一覧から失われていたため、すべての行が戻ったことを確かめられません"));
        foundIndexes(census, listedNames, p);
        // A page two trees reach, or one another page holds byte for byte (one of the two a copy
        // written over what the page held): the rows of the trees that reach it are not proved.
        // Nor do the indexes prove what a long value's pages hold.
        for (auto it = census.owners().cbegin(); it != census.owners().cend(); ++it) {
            const bool longValue = census.longValues().contains(it.key());
            const bool twin = copied(it.key()) || (longValue && pages_.hasTwin(it.key()));
            if (it.value().size() < 2 && !twin) continue;
            for (const QString& owner : it.value())
                if (const QString have = repairedName(owner);
                    !have.isEmpty() && (longValue || !provedByIndex_.contains(have)) && (twin || twice.contains(it.key())))
                    p.tables.insert(have, twin ? QStringLiteral("ほかのページの写しで上書きされたページがあるため、すべての行が戻ったことを確かめられません")
                                               : QStringLiteral("同じページを二か所から参照しているため、すべての行が戻ったことを確かめられません"));
        }
        return p;
    }

private:
    static bool isInternal(const QString& name) {
        return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
               name.compare(QLatin1String("_meta"), Qt::CaseInsensitive) == 0;
    }

    void readRepaired(RepairProof& p) {
        QStringList names;
        for (db::Statement st(out_, QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table'")); st.next();)
            names << st.toString(0);
        for (const QString& n : names) {
            db::Statement c(out_, QStringLiteral("SELECT count(*) FROM %1").arg(db::Database::quoteIdent(n)));
            c.next();
            p.rows.insert(n, c.toInt(0));
        }
        repairedNames_ = names;
        // The rows kept apart, by the tables they could be rows of, and by where they were read.
        if (!names.contains(keptApartTable())) return;
        QStringList values;
        {
            db::Statement st(out_, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
            st.bindText(1, keptApartTable());
            while (st.next())
                if (st.toString(0).startsWith(QStringLiteral("値"))) values << db::Database::quoteIdent(st.toString(0));
        }
        const QStringList cols = keptApartColumns();
        db::Statement st(out_, QStringLiteral("SELECT %1, %2, %3%4 FROM %5")
                                   .arg(db::Database::quoteIdent(cols[0]), db::Database::quoteIdent(cols[1]),
                                        db::Database::quoteIdent(cols[2]), values.isEmpty() ? QString() : QStringLiteral(",") + values.join(QLatin1Char(',')),
                                        db::Database::quoteIdent(keptApartTable())));
        while (st.next()) {
            PageRow r;
            r.page = st.isNull(0) ? 0 : st.toInt(0);
            r.rowid = st.toInt(1);
            for (int i = 0; i < values.size(); ++i) r.values << valueOf(st, 3 + i);
            while (!r.values.isEmpty() && r.values.last().kind == StoredValue::Kind::Null) r.values.removeLast();
            apartAt_.insert(r.page, r.rowid);
            for (const QString& t : st.toString(2).split(QStringLiteral("、"), Qt::SkipEmptyParts)) apart_[t.toLower()] << r;
        }
    }

    QString repairedName(const QString& name) const {
        for (const QString& n : repairedNames_)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
        return {};
    }

    // The rows of the repaired table in the damaged file's column order; each to `sink`.
    void eachRepairedRow(const Listed& t, const QString& have, const std::function<void(const PageRow&)>& sink) {
        QStringList there;
        {
            db::Statement st(out_, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
            st.bindText(1, have);
            while (st.next()) there << st.toString(0).toLower();
        }
        QStringList cols;
        for (const db::FieldDef& f : t.fields)
            cols << (there.contains(f.name.toLower()) ? db::Database::quoteIdent(f.name) : QStringLiteral("NULL"));
        db::Statement st(out_, QStringLiteral("SELECT rowid%1 FROM %2")
                                   .arg(cols.isEmpty() ? QString() : QStringLiteral(",") + cols.join(QLatin1Char(',')),
                                        db::Database::quoteIdent(have)));
        PageRow r;
        while (st.next()) {
            r.rowid = st.toInt(0);
            r.values.clear();
            for (int i = 0; i < cols.size(); ++i) r.values << valueOf(st, 1 + i);
            sink(r);
        }
    }

    // Where an index read whole and the table's rows disagree: rows back it does not name, rows
    // it names that are neither back nor kept apart as it gives them, and of those the rows back
    // under their numbers with other values.
    struct Disagreement {
        QList<qint64> unnamed, notBack, otherValues;
        bool none() const { return unnamed.isEmpty() && notBack.isEmpty(); }
    };
    Disagreement agreement(const Listed& t, const QString& have, const tools::IndexKeys& ix) {
        Disagreement d;
        Keys back;
        eachRepairedRow(t, have, [&](const PageRow& r) { back.append({r.rowid, tools::indexFingerprint(r, ix.columns, t.rowidCol)}); });
        std::sort(back.begin(), back.end());
        Keys apart;
        for (const PageRow& r : apart_.value(t.name.toLower())) apart.append({r.rowid, tools::indexFingerprint(r, ix.columns, t.rowidCol)});
        std::sort(apart.begin(), apart.end());
        auto byRowid = [](const QPair<qint64, quint64>& a, const QPair<qint64, quint64>& b) { return a.first < b.first; };
        for (const auto& e : back)
            if (!std::binary_search(ix.entries.cbegin(), ix.entries.cend(), e, byRowid)) d.unnamed << e.first;
        for (const auto& e : ix.entries) {
            if (std::binary_search(back.cbegin(), back.cend(), e) || std::binary_search(apart.cbegin(), apart.cend(), e)) continue;
            d.notBack << e.first;
            if (std::binary_search(back.cbegin(), back.cend(), e, byRowid)) d.otherValues << e.first;
        }
        return d;
    }

    // A table the list does not name has no index the list names either: the index trees no walk
    // reached speak for it, each entry naming a row with the values it holds. One whose entries
    // are mostly rows of the table as they came back is its index, and an entry of it naming a
    // row back or kept apart with other values (its date turned over, found by its layout), and
    // not kept apart as it gives them, is a row not proved back. Only that way: such a tree may be a part of the
    // index, or older.
    void foundIndexes(const Census& census, const QSet<QString>& listedNames, RepairProof& p) {
        QList<qint64> unreached;
        QSet<qint64> led;
        for (qint64 n = 2; n <= pages_.headerPageCount(); ++n) {
            const int type = pages_.pageType(n);
            if (census.owners().contains(n) || (type != 0x0a && type != 0x02)) continue;
            unreached << n;
            if (type != 0x02) continue;
            const uchar* pg = pages_.pageData(n);
            const int cells = tools::be16(pg + 3);
            for (int i = 0; i < cells && 12 + 2 * i + 2 <= pages_.usableSize(); ++i)
                if (const int off = tools::be16(pg + 12 + 2 * i); off + 4 <= pages_.usableSize()) led.insert(tools::be32(pg + off));
            led.insert(tools::be32(pg + 8));
        }
        QList<tools::FoundIndex> found;
        for (qint64 root : std::as_const(unreached))
            if (!led.contains(root))
                if (tools::FoundIndex f = tools::readFoundIndex(pages_, root); !f.entries.isEmpty()) found << std::move(f);
        if (found.isEmpty()) return;
        for (const QString& have : std::as_const(repairedNames_)) {
            if (isInternal(have) || have == keptApartTable() || listedNames.contains(have.toLower()) || p.tables.contains(have)) continue;
            QString sql;
            QList<std::pair<QString, QString>> ixs;  // (name, text) of its indexes
            {
                db::Statement st(out_, QStringLiteral("SELECT type, name, sql FROM sqlite_schema WHERE tbl_name=?"));
                st.bindText(1, have);
                while (st.next())
                    if (st.toString(0) == QLatin1String("table")) sql = st.toString(2);
                    else if (st.toString(0) == QLatin1String("index")) ixs.append({st.toString(1), st.isNull(2) ? QString() : st.toString(2)});
            }
            Listed t{have, 0, {}, -1};
            if (!db::checkCreateTableText(sql, have, &t.fields)) continue;
            t.rowidCol = rowidColumnOf(folder_, have, sql, t.fields);
            bool denied = false;
            for (const auto& [name, text] : std::as_const(ixs)) {
                const QStringList names = text.isEmpty() ? tools::Witnesses::keyColumns(sql) : tools::Witnesses::indexColumns(text);
                QList<int> cols;
                for (const QString& n : names)
                    for (int i = 0; i < t.fields.size(); ++i)
                        if (t.fields[i].name.compare(n, Qt::CaseInsensitive) == 0) cols << i;
                if (cols.isEmpty() || cols.size() != names.size()) continue;
                Keys back, apart;
                eachRepairedRow(t, have, [&](const PageRow& r) { back.append({r.rowid, tools::indexFingerprint(r, cols, t.rowidCol)}); });
                for (const PageRow& r : apart_.value(have.toLower())) apart.append({r.rowid, tools::indexFingerprint(r, cols, t.rowidCol)});
                std::sort(back.begin(), back.end());
                std::sort(apart.begin(), apart.end());
                auto byRowid = [](const QPair<qint64, quint64>& a, const QPair<qint64, quint64>& b) { return a.first < b.first; };
                for (const tools::FoundIndex& f : std::as_const(found)) {
                    if (f.width != cols.size()) continue;
                    qsizetype agreeing = 0;
                    bool otherValues = false;
                    for (const auto& e : f.entries) {
                        if (std::binary_search(back.cbegin(), back.cend(), e)) ++agreeing;
                        else if (!std::binary_search(apart.cbegin(), apart.cend(), e) &&
                                 (std::binary_search(back.cbegin(), back.cend(), e, byRowid) ||
                                  std::binary_search(apart.cbegin(), apart.cend(), e, byRowid)))
                            otherValues = true;
                    }
                    // Its entries not back may be rows deleted since (a page of it written back):
                    // the table's own pages speak for those. A row back, or kept apart, with other
                    // values than it gives, no leaf known to tell a stale page of it, is not proved.
                    if (agreeing * 2 > f.entries.size() && otherValues) denied = true;
                }
            }
            if (denied) p.tables.insert(have, QStringLiteral("索引と行が合わないため、すべての行が戻ったことを確かめられません"));
        }
    }

    // Whether every row of the table's own tree in the damaged file is back or kept apart, and
    // (`whole`) the tree read whole besides.
    bool treeBack(const Listed& t, const QString& have, bool whole = true) {
        Keys back;
        eachRepairedRow(t, have, [&](const PageRow& r) { back.append({r.rowid, wholeFingerprint(r, t.rowidCol)}); });
        for (const PageRow& r : apart_.value(t.name.toLower())) back.append({r.rowid, wholeFingerprint(r, t.rowidCol)});
        std::sort(back.begin(), back.end());
        bool all = true;
        const tools::PageWalkLoss loss = pages_.eachLeaf(t.root, [&](QList<PageRow>&& rows) {
            for (const PageRow& r : rows)
                all = all && std::binary_search(back.cbegin(), back.cend(), qMakePair(r.rowid, wholeFingerprint(r, t.rowidCol)));
        });
        return all && (!whole || (loss.badPages == 0 && loss.badCells == 0 && loss.places.isEmpty()));
    }

    void freeList(Census& census) {
        if (pages_.headerLost()) return;
        const uchar* h = pages_.pageData(1);
        qint64 trunk = tools::be32(h + 32);
        QSet<qint64> seen;
        qint64 named = 0;
        // An empty list is no known one: the header's fields that lead to it may have been lost.
        if (trunk == 0) return;
        while (trunk != 0 && !seen.contains(trunk)) {
            seen.insert(trunk);
            census.note(trunk, QStringLiteral("free"));
            const uchar* pg = pages_.pageData(trunk);
            if (!pg || trunk > pages_.headerPageCount() || pages_.pageBytes(trunk) < pages_.pageSize()) return;
            const qint64 leaves = tools::be32(pg + 4);
            if (leaves > (pages_.usableSize() - 8) / 4) return;
            for (qint64 i = 0; i < leaves; ++i) census.note(tools::be32(pg + 8 + 4 * i), QStringLiteral("free"));
            named += 1 + leaves;
            trunk = tools::be32(pg);
        }
        freeWhole_ = trunk == 0 && named == tools::be32(h + 36);
    }

    // Whether the repaired file holds the row as the page holds it: back in `times` tables, or
    // kept apart.
    bool rowBack(const PageRow& r, int times = 1, QString* where = nullptr) {
        // Kept apart from its page; not for a page another holds alike (see accounted).
        if (times == 1 && apartAt_.contains(r.page, r.rowid)) return true;
        const QList<StoredValue> want = comparable(r.values, -1);
        int found = 0;
        for (const QString& n : std::as_const(repairedNames_)) {
            if (isInternal(n)) continue;
            auto it = byRowid_.find(n);
            if (it == byRowid_.end())
                it = byRowid_.insert(n, std::make_shared<db::Statement>(out_, QStringLiteral("SELECT * FROM %1 WHERE rowid=?").arg(db::Database::quoteIdent(n))));
            db::Statement& st = **it;
            st.bindInt(1, r.rowid);
            if (st.next()) {
                QList<StoredValue> v;
                for (int i = 0; i < st.columnCount(); ++i) v << valueOf(st, i);
                st.reset();
                // The row-number column holds the row number here and NULL in the record.
                for (int i = 0; i < v.size() && i < r.values.size(); ++i)
                    if (r.values[i].kind == StoredValue::Kind::Null && v[i].kind == StoredValue::Kind::Integer && v[i].i == r.rowid)
                        v[i] = StoredValue();
                const QList<StoredValue> have = comparable(v, -1);
                if (have.size() == want.size() && tools::indexFingerprint(PageRow{0, have, 0}, allOf(have.size()), -1) ==
                                                      tools::indexFingerprint(PageRow{0, want, 0}, allOf(want.size()), -1) &&
                    ++found >= times) {
                    if (where) *where = n;
                    return true;
                }
                continue;
            }
            st.reset();
        }
        return false;
    }
    static QList<int> allOf(qsizetype n) {
        QList<int> c(n);
        std::iota(c.begin(), c.end(), 0);
        return c;
    }

    // Every page the census did not reach must hold nothing that was lost: pages of an index (no
    // rows of a table), empty leaves, or leaves whose every row came back or was kept apart.
    // The tables of the repaired file the list does not name whose rows came from two trees no
    // walk reached, or more (their roots pages no tree reaches, each led to by none of the others).
    int lostRoots(const Census& census) {
        const qint64 count = pages_.headerPageCount();
        QSet<qint64> unreached, led;
        for (qint64 n = 2; n <= count; ++n) {
            if (census.owners().value(n) != QStringList{QStringLiteral("found")} && census.owners().contains(n)) continue;
            const int type = pages_.pageType(n);
            if (type == 0x05 || type == 0x0d) unreached.insert(n);
        }
        for (qint64 n : std::as_const(unreached)) {
            const uchar* pg = pages_.pageData(n);
            if (pg[0] != 0x05) continue;
            const int cells = tools::be16(pg + 3);
            for (int i = 0; i < cells && 12 + 2 * i + 2 <= pages_.usableSize(); ++i) {
                const int off = tools::be16(pg + 12 + 2 * i);
                if (off + 4 <= pages_.usableSize()) led.insert(tools::be32(pg + off));
            }
            led.insert(tools::be32(pg + 8));
        }
        QHash<QString, int> trees;
        for (qint64 root : std::as_const(unreached)) {
            if (led.contains(root)) continue;
            qint64 n = root;
            for (int depth = 0; depth < tools::kMaxDepth && pages_.pageType(n) == 0x05; ++depth) {
                const uchar* pg = pages_.pageData(n);
                n = tools::be16(pg + 3) > 0 ? tools::be32(pg + tools::be16(pg + 12)) : tools::be32(pg + 8);
            }
            if (pages_.pageType(n) != 0x0d) continue;
            const QList<PageRow> rows = pages_.leafRows(n, nullptr, nullptr);
            QString where;
            if (rows.isEmpty() || !rowBack(rows.first(), 1, &where) || where.isEmpty()) continue;
            ++trees[where];
        }
        int roots = 0;
        for (auto it = trees.cbegin(); it != trees.cend(); ++it) roots += it.value() >= 2 && !listed_.contains(it.key().toLower());
        return roots;
    }

    // A page holding rows that another page holds byte for byte: one of the two is a copy written
    // over what that page held (the engine leaves only pages without rows alike).
    bool copied(qint64 n) const {
        const uchar* pg = pages_.pageData(n);
        return pg && n >= 2 && tools::be16(pg + 3) > 0 && (pg[0] == 0x0d || pg[0] == 0x0a || pg[0] == 0x05 || pg[0] == 0x02) &&
               pages_.hasTwin(n);
    }

    void accountPages(Census& census, RepairProof& p, QList<qint64>& twice) {
        if (pages_.cutShort()) p.unproved << QStringLiteral("ファイルの終わりが欠けていました");
        qint64 unknown = 0, firstUnknown = 0, readable = 0;
        const qint64 count = pages_.headerPageCount();
        // A leaf no tree reaches whose rows all came back (or were kept apart) is accounted for,
        // and so are the pages its long values continue on.
        for (qint64 n = 2; n <= count; ++n) {
            if (census.owners().contains(n) || pages_.pageType(n) != 0x0d) continue;
            if (accounted(n)) census.walk(n, QStringLiteral("found"), false);
        }
        for (qint64 n = 2; n <= count; ++n) {
            const QStringList owners = census.owners().value(n);
            if (owners.size() > 1) {
                twice << n;
                continue;
            }
            if (owners.size() == 1) continue;
            if (accounted(n)) continue;
            if (!unknown++) firstUnknown = n;
            // A page that reads as a page of a tree, or a copy of another, is no lost root.
            const int type = pages_.pageType(n);
            if (copied(n) || type == 0x0d || type == 0x05 || type == 0x0a || type == 0x02) ++readable;
        }
        // A table whose entry was lost and whose rows came from two trees no walk reached, or
        // more, had a page above them that no tree reaches any more: its root, which held no
        // rows. As many unknown pages as there are such tables may be those roots.
        if (unknown > 0 && readable == 0 && unknown <= lostRoots(census)) unknown = 0;
        if (unknown)
            p.unproved << QStringLiteral("%1 ページ（ページ %2 など）は何を記録していたか分かりません").arg(unknown).arg(firstUnknown);
    }

    // A leaf another page holds byte for byte (`twin`) is the page of a second table filled from
    // the first only where its rows are back twice: otherwise it is a copy written over what the
    // page held, and that is not known.
    bool accounted(qint64 n) {
        const bool twin = copied(n);
        const uchar* pg = pages_.pageData(n);
        if (!pg) return false;
        const int type = pg[0];
        const int cells = tools::be16(pg + 3);
        // A copy of another page written over this one: what it held is gone.
        if (twin && type != 0x0d) return false;
        if (type == 0x0a || type == 0x02) return true;  // an index's page holds no row of a table
        if ((type == 0x0d || type == 0x05) && cells == 0) return true;
        if (type == 0x05) return true;  // an interior page holds only the way to its leaves
        if (!freeWhole_) {
            // Without a free list read whole, a cleared page or a trunk may be a free one.
            if (std::all_of(pg, pg + pages_.pageSize(), [](uchar b) { return b == 0; })) return true;
            const qint64 next = tools::be32(pg), leaves = tools::be32(pg + 4);
            bool trunk = next != n && (next == 0 || (next >= 2 && next <= pages_.pageCount())) && leaves >= 1 &&
                         leaves <= (pages_.usableSize() - 8) / 4;
            for (qint64 i = 0; trunk && i < leaves; ++i) {
                const qint64 m = tools::be32(pg + 8 + 4 * i);
                trunk = m >= 2 && m <= pages_.pageCount();
            }
            if (trunk) return true;
        }
        if (type != 0x0d) return false;
        tools::PageWalkLoss l;
        const QList<PageRow> rows = pages_.leafRows(n, &l, nullptr);
        if (l.badCells > 0 || l.badPages > 0) return false;
        // A leaf of the table list (entries), or of the format marks or counters (a table's name,
        // then its mark or its counter): no rows of the year's tables.
        using K = StoredValue::Kind;
        const bool entries = std::all_of(rows.cbegin(), rows.cend(), [](const PageRow& r) {
            const auto& v = r.values;
            static const QSet<QByteArray> types{"table", "index", "view", "trigger"};
            return v.size() == 5 && v[0].kind == K::Text && types.contains(v[0].bytes) && v[1].kind == K::Text;
        });
        const bool marks = std::all_of(rows.cbegin(), rows.cend(), [&](const PageRow& r) {
            const auto& v = r.values;
            return v.size() == 2 && v[0].kind == K::Text && (v[1].kind == K::Text || v[1].kind == K::Integer || v[1].kind == K::Null) &&
                   (!repairedName(v[0].toString()).isEmpty() || v[0].bytes.startsWith('.') || schema::findTable(folder_, v[0].toString()));
        });
        if (!twin && !rows.isEmpty() && (entries || marks)) return true;
        return std::all_of(rows.cbegin(), rows.cend(), [&](const PageRow& r) { return rowBack(r, twin ? 2 : 1); });
    }

    PageReader& pages_;
    db::Database& out_;
    schema::Folder folder_;
    QStringList repairedNames_;
    QSet<QString> treeBroken_;
    QSet<QString> listed_;  // the tables the list names, in lower case
    QSet<QString> provedByIndex_;  // tables whose whole indexes agree with their rows both ways
    QHash<QString, QList<PageRow>> apart_;  // per table (lower case), the rows kept apart that could be its
    QMultiHash<qint64, qint64> apartAt_;    // per page, the row numbers kept apart from it
    QHash<QString, std::shared_ptr<db::Statement>> byRowid_;
    bool freeWhole_ = false;
};

}  // namespace

RepairProof proveRepair(const QString& damaged, const QString& repaired, schema::Folder folder, const QString& journalProblem) {
    RepairProof none;
    PageReader pages;
    db::Database out;
    try {
        out.openFile(repaired, db::OpenOptions{.readOnly = true, .create = false, .verify = false});
    } catch (const db::DbError& e) {
        none.unproved << QStringLiteral("修復したファイルを読めませんでした（%1）").arg(e.message());
        return none;
    }
    if (!pages.open(damaged)) {
        none.unproved << QStringLiteral("破損したファイルを読めませんでした");
        return none;
    }
    try {
        return Proof(pages, out, folder).run(journalProblem);
    } catch (const db::DbError& e) {
        none.unproved << QStringLiteral("修復したファイルを読めませんでした（%1）").arg(e.message());
        return none;
    }
}

}  // namespace pel::core
