#pragma once
// Reads rows out of a damaged database file page by page, for the repair when the engine itself
// can no longer read the file's table list (a file cut short, a broken first page of the list).
//
// It follows the file format only as far as the repair needs it: the table list on page 1, and
// the table trees (interior and leaf pages, overflow chains) from their root pages. Every page
// number is checked against the file's length, every page is visited at most once, and a tree is
// never followed deeper than the engine itself allows, so a damaged file cannot make it loop and
// a walk takes time proportional to the file.
//
// A file cut short keeps the rows of its last, partial page whose bytes are all there. A file
// whose header (or whole first page) is lost, or whose header gives a page size its pages do not
// show, has its page size told by its pages; when its first page is lost, the leaves of its table
// list are found by looking at every page.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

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
    qint64 page = 0;  // the leaf it was read from
};

// The rows of one leaf, handed on as the leaf is read, so that a tree of millions of rows is
// never held whole.
using LeafSink = std::function<void(QList<PageRow>&& rows)>;

// One place of a tree whose rows could not be read: rows with row numbers above `lo` and up to
// `hi` (as far as the tree tells; an open end when it does not).
struct LostRows {
    qint64 lo = 0, hi = 0;
    bool loOpen = false, hiOpen = false;
    qint64 rows = -1;  // how many rows were there, when the page still tells; -1 when it does not
    qint64 page = 0;   // the page that could not be read, when a whole page was lost
    int depth = -1;    // its depth in the tree (0: the root)
    // The lost page lay where the tree has interior pages: it held no rows, only the way to
    // the leaves below it, which may still be found by themselves.
    bool interior = false;
    // The lost page lay where the tree's other pages are leaves: it was the one leaf of that
    // place, and a page elsewhere that holds rows of the place is no live leaf of it.
    bool leaf = false;
};

// What a walk of one tree could not read.
struct PageWalkLoss {
    int badPages = 0;   // pages of the tree that lie past the end of the file or are no tree page
    int badCells = 0;   // rows whose contents (or overflow chain) could not be read
    QList<LostRows> places;
};

// Table pages that no walk reached, joined as their interior pages still join them: one root
// (an interior page or a leaf no other such page leads to) and its leaves in tree order.
struct OrphanTree {
    qint64 root = 0;
    // Every page below the root was an unreached table page of the right kind, each met once.
    bool consistent = true;
    // Not whole only where a page it leads to is no tree page of any kind (a page overwritten by
    // damage): never a page of another tree, a free page, a loop or a page past the end.
    bool wholeButDamaged = true;
    QList<qint64> leaves;
    // Pages its interior pages lead to that are no readable table page: lost, with what they held.
    QList<qint64> missing;
};

class PageReader {
public:
    // Maps the file; false when it cannot be opened or no page size fits its pages.
    bool open(const QString& path);
    bool headerLost() const { return headerLost_; }
    // The most rows the file could hold (every page full of the smallest rows).
    qint64 mostRows() const { return pageCount_ * (usable_ / 6); }
    // The type byte of page n (0x0d, 0x05 table tree; 0x0a, 0x02 index tree); -1 past the end.
    int pageType(qint64 n) const;
    bool isOpen() const { return data_ != nullptr; }
    int pageSize() const { return pageSize_; }
    // The page size the header gives when the pages show another one (and were read by theirs);
    // 0 when the header agrees with them or is lost. The engine, which believes the header,
    // cannot read such a file.
    int headerPageSizeWrong() const { return headerSize_; }
    qint64 pageCount() const { return pageCount_; }
    // The pages the header counts, when its count is current and the file holds more (the
    // engine reads no page past it: pages appended there hold older images, never live rows);
    // the pages the file holds otherwise.
    qint64 headerPageCount() const { return headerCount_; }
    // The table leaves past the header's count of pages: no tree leads to them and no tree
    // found by itself takes them. Their rows are kept apart as maybe older.
    QList<qint64> leavesPastCount() const;

    // The entries of the table list that can be read (pages of the list that are lost are
    // counted in *loss). When the first page itself is lost, the list's leaves are looked for
    // among all pages; nothing is counted lost then unless none is found.
    QList<PageSchemaEntry> schema(PageWalkLoss* loss = nullptr);

    // Every readable row of the table tree rooted at `root`, in the order of the tree.
    QList<PageRow> rows(qint64 root, PageWalkLoss* loss = nullptr);
    // The same, leaf by leaf: each leaf's rows go to `sink` as the leaf is read.
    PageWalkLoss eachLeaf(qint64 root, const LeafSink& sink);
    // The row numbered `rowid` as the tree rooted at `root` leads to it (each page's bounds
    // followed down); false when the tree does not lead to such a row or cannot be read there.
    bool rowAt(qint64 root, qint64 rowid, PageRow* out) const;
    // The leaf the tree rooted at `root` leads to for the row numbered `rowid` (each page's
    // bounds followed down), whether it holds that row or not; 0 when it leads to none.
    qint64 leafAt(qint64 root, qint64 rowid) const;
    // What a walk of the tree would lose, without keeping its rows: the walk only marks its pages.
    PageWalkLoss mark(qint64 root);

    // Whether the pages the file lists as free are known: its header is there and its free
    // list reads whole. Without it a leaf no tree leads to may be a free page still holding
    // rows deleted long ago (files written without secure deletion).
    bool freeListKnown() const { return freeListKnown_; }
    // The free list read whole names no page. Whoever finds table pages no tree reaches cannot
    // trust it: the header's fields that lead to it may have been lost.
    bool freeListEmpty() const { return free_.isEmpty(); }
    // True when the table list had to be looked for among the pages (its first page is lost):
    // whether all of it was found cannot be told.
    bool listScanned() const { return listScanned_; }

    // The table pages that no walk so far has reached (their tree above them lost, or the entry
    // of their table in the list), free pages left out, grouped into the trees their interior
    // pages still make, in the order of the file. A leaf shaped by chance is possible: whoever
    // takes its rows checks them against a table's layout. A page such a tree leads to that
    // cannot be read is that tree's, lost.
    QList<OrphanTree> orphanTrees();
    // The rows of one table leaf; the pages read (the leaf, its rows' overflow pages) are added
    // to *pages, and count as accounted for only once they are settled.
    QList<PageRow> leafRows(qint64 page, PageWalkLoss* loss, QSet<qint64>* pages);
    // Pages whose rows went to a table, or a lost page known to have held none: accounted for.
    void settle(const QSet<qint64>& pages) { reached_.unite(pages); }
    // A page a tree lost that is known to have held none of its rows (a lost root whose rows
    // were all found below it): accounted for.
    void heldNone(qint64 page) {
        lostPages_.remove(page);
        reached_.insert(page);
    }
    // True when every page past the first is a page of a tree reached so far, a page of the
    // tree the rows' long values continue on, free, or settled, and the file was not cut short:
    // nothing else can have held rows. `lostAreTheirs`: a page a tree led to and that could not
    // be read counts as known too, as that tree's, for the rows of trees no entry of the list
    // leads to (a page belongs to one tree).
    bool everyPageKnown(bool lostAreTheirs = false) const;
    // The pages that keep everyPageKnown from holding (at most `most` of them, in file order);
    // empty for a file cut short, which cutShort tells. `unreadableOnly`: only those that are no
    // tree page at all (what damage wrote over), not table pages still to be placed.
    QList<qint64> unknownPages(bool lostAreTheirs, int most, bool unreadableOnly = false) const;
    bool cutShort() const { return cut_; }
    // The index pages no walk so far has reached (free pages left out) that no other such page
    // leads to: the roots of index trees whose entries in the table list were lost, or of what
    // is left of them. A page shaped by chance is possible: whoever reads one checks its entries
    // against the rows.
    QList<qint64> orphanIndexRoots() const;

    // Whether another page of the file holds exactly the bytes page n holds. Two pages that held
    // rows are never left alike by the engine (a page freed keeps what it held, but no live page
    // is rebuilt byte for byte the same; only pages that never held a row, such as the roots of
    // empty tables, are), so one of them is a copy of the other written over it: which one the
    // bytes cannot tell. The file's pages are fingerprinted once, on the first question.
    bool hasTwin(qint64 n) const;

    // The bytes of page n as the engine would read it (a page cut short filled up with zeros),
    // nullptr past the end; how many of them the file holds; the bytes of a page that hold cells.
    // For the readers of the file's other trees (the indexes, see Witness.h).
    const uchar* pageData(qint64 n) const { return page(n); }
    int pageBytes(qint64 n) const { return present(n); }
    int usableSize() const { return usable_; }
    // The values of one stored record; false when it is not one.
    static bool decodeRecord(const QByteArray& rec, QList<StoredValue>* out);

private:
    struct Range {
        qint64 lo = 0, hi = 0;
        bool loOpen = true, hiOpen = true;
    };
    const uchar* page(qint64 n) const;  // nullptr past the end of the file
    // Lets the system take back the mapped pages read so far: a file of hundreds of megabytes is
    // read through once, and what was read is not kept resident (the bytes stay mapped).
    void release() const;
    int present(qint64 n) const;        // bytes of page n that the file holds
    void walk(qint64 pageNo, int depth, Range range, QSet<qint64>& seen, const LeafSink* sink, PageWalkLoss& loss);
    // A whole walk from `root`: the pages it reads go to *touched, and each whole page it lost is
    // told interior when pages at its depth are interior pages. `listTree`: the table list's own
    // tree, whose lost pages held entries, never rows, and count as accounted for.
    PageWalkLoss walkTree(qint64 root, const LeafSink* sink, QSet<qint64>* touched, bool listTree = false);
    // Whether the rows (or, on an interior page, the keys) of page n lie within `range`.
    bool withinBounds(qint64 n, const Range& range) const;
    bool readFreeList();
    bool orphanCandidate(qint64 n) const;
    // The pages shaped as trunks of the free list (a next trunk, then distinct page numbers of
    // the file), each listing what no other page lists: a copy of a trunk over another page is
    // none, since what that page held is gone. Read once, when asked.
    const QSet<qint64>& freeTrunks() const;
    // 1: read; 0: the contents cannot be read but the row number can; -1: neither.
    int payload(const uchar* pg, int limit, int cellOffset, qint64* rowid, QByteArray* out) const;
    static bool schemaShaped(const QList<StoredValue>& v);
    bool plausibleTreePage(const uchar* pg, int size, int hdr) const;
    int guessPageSize(qint64 bytes) const;
    qint64 treePages(int pageSize, qint64 bytes) const;
    QList<PageSchemaEntry> scanSchema();

    QFile file_;
    const uchar* data_ = nullptr;
    qint64 size_ = 0;
    int pageSize_ = 0;
    int headerSize_ = 0;  // the header's page size, when the pages disagree with it
    int usable_ = 0;
    qint64 pageCount_ = 0;
    qint64 headerCount_ = 0;
    bool headerLost_ = false;
    QByteArray lastPage_;  // the file's last page when cut short, filled up with zeros
    QSet<qint64> reached_;  // pages of trees walked so far and their overflow pages
    QSet<qint64>* touch_ = nullptr;  // where the walk under way notes the pages it reads
    QMap<int, int> levelType_;       // page type met at each depth by the walk under way
    QSet<qint64> free_;             // pages the file lists as free
    QSet<qint64> lostPages_;        // pages a tree led to that were no readable page of it
    bool freeListKnown_ = false;
    bool listScanned_ = false;
    bool cut_ = false;              // the file lost pages at its end
    mutable qint64 readsSinceRelease_ = 0;
    mutable bool trunksRead_ = false;
    mutable QSet<qint64> trunks_;
    mutable QMultiHash<size_t, qint64> fingerprints_;  // per fingerprint of a page's bytes, the pages
    mutable bool fingerprinted_ = false;
};

}  // namespace pel::core::tools
