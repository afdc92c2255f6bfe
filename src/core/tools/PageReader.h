#pragma once
// Reads rows out of a damaged database file page by page, for the repair when the engine itself
// can no longer read the file's table list (a file cut short, a broken first page of the list).
//
// It follows the file format only as far as the repair needs it: the table list on page 1, and
// the table trees (interior and leaf pages, overflow chains) from their root pages. Every page
// number is checked against the file's length, every page is visited at most once, and a tree is
// never followed deeper than the engine itself allows, so a damaged file cannot make it loop.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

namespace pel::core::tools {

// One entry of the file's table list.
struct PageSchemaEntry {
    QString type, name, table, sql;
    qint64 rootPage = 0;
};

// One stored value, kept as the file holds it (text as its bytes, so nothing is re-encoded).
struct StoredValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 i = 0;
    double d = 0;
    QByteArray bytes;  // Text (UTF-8) and Blob
    // For the report and the table list: text as text, numbers as digits, "NULL".
    QString toString() const;
};

// A row read from a table tree: its row number and its values in the stored column order.
struct PageRow {
    qint64 rowid = 0;
    QList<StoredValue> values;
};

// What a walk of one tree could not read.
struct PageWalkLoss {
    int badPages = 0;   // pages of the tree that lie past the end of the file or are no tree page
    int badCells = 0;   // rows whose contents (or overflow chain) could not be read
};

class PageReader {
public:
    // Maps the file; false when it cannot be opened or its header is not the engine's.
    bool open(const QString& path);
    bool isOpen() const { return data_ != nullptr; }
    int pageSize() const { return pageSize_; }
    qint64 pageCount() const { return pageCount_; }

    // The entries of the table list that can be read (pages of the list that are lost are
    // counted in *loss).
    QList<PageSchemaEntry> schema(PageWalkLoss* loss = nullptr);

    // Every readable row of the table tree rooted at `root`, in the order of the tree.
    QList<PageRow> rows(qint64 root, PageWalkLoss* loss = nullptr);

private:
    const uchar* page(qint64 n) const;  // nullptr past the end of the file
    void walk(qint64 pageNo, int depth, QSet<qint64>& seen, QList<PageRow>& out, PageWalkLoss& loss);
    bool payload(const uchar* pg, int cellOffset, qint64* rowid, QByteArray* out) const;
    static bool decodeRecord(const QByteArray& rec, QList<StoredValue>* out);

    QFile file_;
    const uchar* data_ = nullptr;
    qint64 size_ = 0;
    int pageSize_ = 0;
    int usable_ = 0;
    qint64 pageCount_ = 0;
};

}  // namespace pel::core::tools
