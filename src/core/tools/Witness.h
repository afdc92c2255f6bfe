#pragma once
// What a damaged file's own second copies say about the rows of its tables, for the repair.
//
// Every entry of an index names one row of its table: its row number and the values of the
// indexed columns. An index whose tree reads whole names every live row of its table and no
// other, so it witnesses
//  - existence: a row no whole index of its table names is no live row (a free page still
//    holding a deleted row, a page left over from an older tree);
//  - ownership: two tables of one layout have the same row numbers, but not the same key values;
//  - loss: a row an index names that the repair did not bring back is a lost row, counted.
// An index tree read only in part still names the rows it names, but its silence proves nothing.
// The indexes of a table vote, each once: one that names a row with the values it holds is for
// it, one that names its row number with other values, or a whole one that does not name it, is
// against it; a row read from the table's own tree has the tree's vote besides. So one stale
// index (a write of its pages lost) never outvotes the table and its other indexes.
//
// The index trees are read page by page as the table trees are (each page once, never deeper
// than the engine allows); nothing stored in the file is run.
#include "core/tools/PageReader.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace pel::core::tools {

// One entry of the table list that describes an index.
struct IndexEntry {
    QString name, table, sql;
    qint64 rootPage = 0;
};

// What one index of a table says: per row number, a fingerprint of the indexed values.
struct IndexKeys {
    QList<int> columns;                        // the indexed columns of the table, in order
    QList<QPair<qint64, quint64>> entries;     // (row number, fingerprint), by row number
    bool whole = false;                        // read whole: every live row is named
    // Found among the pages, its entry in the list lost: it may be only part of the index (its
    // upper page lost with the parts beside it), so it is whole only once it names every row its
    // table got back, and only when `mayBeWhole` (its walk read whole, no other part of it found).
    bool found = false;
    bool mayBeWhole = false;
    qint64 root = 0;  // its tree's root page
};

// What the indexes of one table say. Kept small (a row number and a fingerprint per entry), so
// that a year of millions of lines can be witnessed.
struct TableWitness {
    QList<IndexKeys> indexes;
    // Some index of the table read whole: every live row of the table is named.
    bool whole = false;

    bool names(qint64 rowid) const;
    // True when more of its indexes name the row with the values it holds than vote against it
    // (a column that is the row number, `rowidCol`, holds NULL in the record and the row number
    // in the index), the table's own tree counted against it when `treeAgainst` (it read the
    // row's place without it).
    bool names(const PageRow& row, int rowidCol, bool treeAgainst = false) const;
    // True when the row cannot be a live row of the table: more indexes vote against it than
    // for it, the tree's own vote counted for a row read from the table's tree (`fromTree`).
    bool denies(const PageRow& row, int rowidCol, bool fromTree = false) const;
    // Every row number an index names, in order, each once.
    QList<qint64> rowids() const;
    // True when a column of the row differs from what every index covering it says: an index
    // names the row's number with other values, and no index that names it as it is covers the
    // columns where they may differ (a bit turned over in a key, a part of the page older than
    // the rest). The tree alone cannot tell which of the two is right: the row is changed.
    bool contradicts(const PageRow& row, int rowidCol) const;
    // The indexes that name the row's number with other values than it holds.
    QList<const IndexKeys*> contradicting(const PageRow& row, int rowidCol) const;
};

// The values each index entry gives for the row numbers in `rowids`, read from the index tree
// rooted at `root` (one walk): per row number, the indexed values.
QHash<qint64, QList<StoredValue>> indexValues(PageReader& pages, qint64 root, const QSet<qint64>& rowids);

// Of the rows an index gives other values for (`leafOf`: each row number with the leaf of its
// table it was read from), those the index's own pages being older explain (a write of the index
// lost): many rows over several leaves, each leaf with more than one of them. Rows of one leaf, or
// one on each of a few, are the leaves that changed (a bit turned over, a part of a page older
// than the rest), and so is a row alone on its leaf beside the rows of others: none of these is
// returned, and such rows are not live on the tree's word.
QSet<qint64> staleEntries(const QHash<qint64, qint64>& leafOf);

// An index tree found among the pages, its entry in the table list lost: whose index it is is
// told only by its entries, each the values of the indexed columns and a row number.
struct FoundIndex {
    qint64 root = 0;
    int width = 0;                           // values in each entry before the row number
    QList<QPair<qint64, quint64>> entries;   // (row number, fingerprint of the values), by row number
    bool whole = false;                      // read whole, every entry of one shape, each row once
    QSet<qint64> pages;                      // its pages, and those its entries continue on
};

// Reads the index tree rooted at `root` (a page no walk reached).
FoundIndex readFoundIndex(PageReader& pages, qint64 root);
// The fingerprint an index on `columns` of the row's table keeps for the row (`rowidCol` as in
// TableWitness::names).
quint64 indexFingerprint(const PageRow& row, const QList<int>& columns, int rowidCol);

// The witnesses of all tables of a file whose index entries could be read.
class Witnesses {
public:
    // An index found among the pages, told by its entries to be one of `table`'s on `columns`:
    // it names rows as one read from the list does, and denies none until it is known whole
    // (IndexKeys::found; `mayBeWhole` as there).
    void add(PageReader& pages, const QString& table, const FoundIndex& found, const QList<int>& columns, bool mayBeWhole);
    // Reads the index trees named by `indexes`. `columns` gives the stored column names of a
    // table (empty when it is not known); `keyColumns` those of its primary key, which is the
    // index the engine made for it (stored without a text of its own).
    void read(PageReader& pages, const QList<IndexEntry>& indexes,
              const std::function<QStringList(const QString& table)>& columns,
              const std::function<QStringList(const QString& table)>& keyColumns);
    // The witness of a table, or nullptr when no index of it could be read.
    const TableWitness* of(const QString& table) const;

    // The indexed columns of a stored CREATE INDEX text, in order; empty when the text is not
    // one plain index on named columns (an expression, a text that does not parse).
    static QStringList indexColumns(const QString& sql);
    // The columns of the table-wide PRIMARY KEY (…) of a stored CREATE TABLE text; empty when
    // it declares none, or a UNIQUE constraint besides.
    static QStringList keyColumns(const QString& createTable);
    // The column names of a list "a, "b" DESC, c COLLATE NOCASE"; empty when one is no plain name.
    static QStringList columnList(const QString& list);

private:
    QHash<QString, TableWitness> tables_;  // by the table's name in lower case
};

}  // namespace pel::core::tools
