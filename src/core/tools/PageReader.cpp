#include "core/tools/PageReader.h"

#include "core/tools/PageBytes.h"

#include <QHash>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace pel::core::tools {

namespace {

// Width of the value of a serial type in a record's body; -1 for the reserved types.
qint64 serialWidth(quint64 t) {
    static const int widths[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (t < 10) return widths[t];
    if (t < 12) return -1;
    return qint64((t - 12) / 2);
}

}  // namespace

bool PageReader::open(const QString& path) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) return false;
    size_ = file_.size();
    if (size_ < 512) return false;
    data_ = file_.map(0, size_);
    if (!data_) return false;
    int ps = be16(data_ + 16);
    if (ps == 1) ps = 65536;
    const bool headerOk = std::memcmp(data_, "SQLite format 3\0", 16) == 0 && ps >= 512 && ps <= 65536 &&
                          (ps & (ps - 1)) == 0 && ps - data_[20] >= 480;
    if (headerOk) {
        pageSize_ = ps;
        usable_ = ps - data_[20];
        // The header's page size is one field of it: a damaged one that still reads as a size
        // (8192 for a file of 4096-byte pages) would have every page read in the wrong place.
        // What the pages show wins whenever they disagree with it.
        // The first pages tell it as well as all would: a large file is not read through for it.
        const qint64 sample = qMin(size_, qint64(64) << 20);
        const int shown = guessPageSize(sample);
        if (shown && shown != ps && shown - data_[20] >= 480 && treePages(shown, sample) > treePages(ps, sample)) {
            headerSize_ = ps;
            pageSize_ = shown;
            usable_ = shown - data_[20];
        }
    } else {
        // The header is lost: the pages themselves tell their size. The program never keeps
        // bytes at the end of a page for itself, so the whole page is usable.
        headerLost_ = true;
        pageSize_ = usable_ = guessPageSize(size_);
        if (!pageSize_) {
            data_ = nullptr;
            return false;
        }
    }
    pageCount_ = (size_ + pageSize_ - 1) / pageSize_;
    freeListKnown_ = !headerLost_ && readFreeList();
    // The header's own count of pages, when it is current, tells a file cut on a page boundary.
    const qint64 told = headerLost_ ? 0 : be32(data_ + 28);
    cut_ = size_ % pageSize_ != 0 || (told > pageCount_ && be32(data_ + 92) == be32(data_ + 24));
    headerCount_ = told > 1 && told < pageCount_ && be32(data_ + 92) == be32(data_ + 24) ? told : pageCount_;
    if (size_ % pageSize_) {
        // The page the file was cut in: what is there, the rest zeros, as the engine reads it.
        lastPage_ = QByteArray(reinterpret_cast<const char*>(data_ + (pageCount_ - 1) * pageSize_),
                               qsizetype(size_ % pageSize_));
        lastPage_.append(QByteArray(pageSize_ - lastPage_.size(), '\0'));
    }
    return true;
}

// The free pages as far as their list can be read: with secure deletion they hold zeros, without
// it the rows deleted from them, which no stray-leaf search may bring back. True when the list
// reads whole: every trunk and every page it names lies in the file, no page is named twice, and
// as many pages are found as the header says there are.
bool PageReader::readFreeList() {
    const qint64 told = be32(data_ + 36);
    qint64 trunk = be32(data_ + 32);
    bool whole = true;
    while (trunk != 0) {
        if (trunk < 2 || trunk > pageCount_ || free_.contains(trunk) || qint64(free_.size()) > told) return false;
        free_.insert(trunk);
        const qint64 at = (trunk - 1) * pageSize_;
        if (at + pageSize_ > size_) return false;
        const uchar* pg = data_ + at;
        const qint64 leaves = be32(pg + 4);
        if (leaves > (usable_ - 8) / 4) return false;
        for (qint64 i = 0; i < leaves; ++i) {
            const qint64 n = be32(pg + 8 + 4 * i);
            if (n < 2 || n > pageCount_ || free_.contains(n)) whole = false;
            else free_.insert(n);
        }
        trunk = be32(pg);
    }
    return whole && qint64(free_.size()) == told;
}

// How many page reads may pass before the mapped pages read are given back: some 64 MiB of
// 4096-byte pages, each page read a few times.
constexpr qint64 kReadsBetweenReleases = 1 << 16;

void PageReader::release() const {
    readsSinceRelease_ = 0;
    // The map is of the file, read only: pages given back are read from the file again when
    // they are next looked at, and every pointer into the map stays good.
    if (data_) ::madvise(const_cast<uchar*>(data_), size_t(size_), MADV_DONTNEED);
}

const uchar* PageReader::page(qint64 n) const {
    if (!data_ || n < 1 || n > pageCount_) return nullptr;
    if (++readsSinceRelease_ >= kReadsBetweenReleases) release();
    if (n == pageCount_ && !lastPage_.isEmpty()) return reinterpret_cast<const uchar*>(lastPage_.constData());
    return data_ + (n - 1) * pageSize_;
}

int PageReader::pageType(qint64 n) const {
    const uchar* pg = page(n);
    const int hdr = n == 1 ? 100 : 0;
    return pg && present(n) > hdr ? pg[hdr] : -1;
}

int PageReader::present(qint64 n) const {
    if (!data_ || n < 1 || n > pageCount_) return 0;
    return int(qMin<qint64>(pageSize_, size_ - (n - 1) * pageSize_));
}

// True when the bytes at pg look like a tree page of `size` bytes whose header starts at hdr:
// a known page type, cells that point inside the page, a right child inside the file.
bool PageReader::plausibleTreePage(const uchar* pg, int size, int hdr) const {
    const uchar type = pg[hdr];
    if (type != 0x02 && type != 0x05 && type != 0x0a && type != 0x0d) return false;
    const bool interior = type == 0x02 || type == 0x05;
    const int cells = be16(pg + hdr + 3);
    const int ptrEnd = hdr + (interior ? 12 : 8) + 2 * cells;
    if (cells < 1 || ptrEnd > size) return false;
    int content = be16(pg + hdr + 5);
    if (content == 0) content = 65536;
    if (content < ptrEnd || content > size || pg[hdr + 7] > 60) return false;
    const int free = be16(pg + hdr + 1);
    if (free != 0 && (free < ptrEnd || free + 4 > size)) return false;
    for (int i = 0; i < cells; ++i) {
        const int off = be16(pg + hdr + (interior ? 12 : 8) + 2 * i);
        if (off < content || off + 4 > size) return false;
    }
    if (interior) {
        const quint32 right = be32(pg + hdr + 8);
        if (right < 2 || qint64(right) > size_ / size + 1) return false;
    }
    return true;
}

// How many pages past the first, within the first `bytes` of the file, look like tree pages when
// pages are `ps` bytes.
qint64 PageReader::treePages(int ps, qint64 bytes) const {
    qint64 count = 0;
    for (qint64 n = 2; n * ps <= bytes; ++n)
        if (plausibleTreePage(data_ + (n - 1) * ps, ps, 0)) ++count;
    return count;
}

// The page size under which most pages within the first `bytes` of the file look like tree
// pages; 0 when none does.
int PageReader::guessPageSize(qint64 bytes) const {
    int best = 0;
    qint64 bestCount = 0;
    for (int ps = 512; ps <= 65536; ps *= 2) {
        if (bytes < 2 * qint64(ps)) break;
        const qint64 count = treePages(ps, bytes);
        if (count > bestCount) {
            bestCount = count;
            best = ps;
        }
    }
    return best;
}

// The payload of the table-leaf cell at cellOffset of pg (whose first `limit` bytes are there),
// its overflow chain followed.
int PageReader::payload(const uchar* pg, int limit, int cellOffset, qint64* rowid, QByteArray* out) const {
    const uchar* end = pg + qMin(usable_, limit);
    const uchar* p = pg + cellOffset;
    if (cellOffset < 8 || p >= end) return -1;
    quint64 size = 0, id = 0;
    int n = readVarint(p, end, &size);
    if (!n) return -1;
    p += n;
    n = readVarint(p, end, &id);
    if (!n) return -1;
    p += n;
    *rowid = qint64(id);
    if (size > quint64(pageCount_) * quint64(usable_)) return 0;  // larger than the file
    const qint64 u = usable_;
    const qint64 x = u - 35;
    qint64 local = qint64(size);
    if (local > x) {
        const qint64 m = ((u - 12) * 32 / 255) - 23;
        const qint64 k = m + ((qint64(size) - m) % (u - 4));
        local = k <= x ? k : m;
    }
    if (p + local > end) return 0;
    out->clear();
    out->reserve(qsizetype(size));
    out->append(reinterpret_cast<const char*>(p), qsizetype(local));
    if (local == qint64(size)) return 1;
    if (p + local + 4 > end) return 0;
    qint64 next = be32(p + local);
    QSet<qint64> seen;
    while (out->size() < qsizetype(size)) {
        const uchar* ov = page(next);
        // A page the free list names holds no part of a live value (a chain led astray).
        if (!ov || seen.contains(next) || (freeListKnown_ && free_.contains(next)) || next > headerCount_) return 0;
        seen.insert(next);
        if (touch_) touch_->insert(next);
        const qint64 take = qMin<qint64>(u - 4, qint64(size) - out->size());
        if (take + 4 > present(next)) return 0;
        out->append(reinterpret_cast<const char*>(ov + 4), qsizetype(take));
        next = be32(ov);
    }
    return 1;
}

QString StoredValue::toString() const {
    switch (kind) {
    case Kind::Null: return QStringLiteral("NULL");
    case Kind::Integer: return QString::number(i);
    case Kind::Real: return QString::number(d, 'g', 17);
    case Kind::Text: return QString::fromUtf8(bytes);
    case Kind::Blob: return QStringLiteral("(%1 バイトのデータ)").arg(bytes.size());
    }
    return {};
}

bool PageReader::decodeRecord(const QByteArray& rec, QList<StoredValue>* out) {
    const auto* b = reinterpret_cast<const uchar*>(rec.constData());
    const uchar* end = b + rec.size();
    quint64 hs = 0;
    int n = readVarint(b, end, &hs);
    if (!n || hs > quint64(rec.size()) || hs < quint64(n)) return false;
    const uchar* h = b + n;
    const uchar* hEnd = b + hs;
    const uchar* body = hEnd;
    out->clear();
    while (h < hEnd) {
        quint64 t = 0;
        int k = readVarint(h, hEnd, &t);
        if (!k) return false;
        h += k;
        const qint64 w = serialWidth(t);
        if (w < 0 || body + w > end) return false;
        StoredValue v;
        if (t == 0) {
        } else if (t <= 6) {
            qint64 x = (body[0] & 0x80) ? -1 : 0;
            for (qint64 i = 0; i < w; ++i) x = qint64((quint64(x) << 8) | body[i]);
            v.kind = StoredValue::Kind::Integer;
            v.i = x;
        } else if (t == 7) {
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i) bits = (bits << 8) | body[i];
            std::memcpy(&v.d, &bits, sizeof v.d);
            v.kind = StoredValue::Kind::Real;
        } else if (t == 8 || t == 9) {
            v.kind = StoredValue::Kind::Integer;
            v.i = qint64(t - 8);
        } else {
            v.kind = t % 2 == 0 ? StoredValue::Kind::Blob : StoredValue::Kind::Text;
            v.bytes = QByteArray(reinterpret_cast<const char*>(body), qsizetype(w));
        }
        out->append(std::move(v));
        body += w;
    }
    return true;
}

void PageReader::walk(qint64 pageNo, int depth, Range range, QSet<qint64>& seen, const LeafSink* sink,
                      PageWalkLoss& loss) {
    auto lose = [&](const Range& r, qint64 rows) { loss.places.append({r.lo, r.hi, r.loOpen, r.hiOpen, rows}); };
    // A whole page lost: where it lay is kept, so that what it held can be told later.
    const bool seenBefore = seen.contains(pageNo);
    auto losePage = [&] {
        ++loss.badPages;
        lose(range, -1);
        if (pageNo >= 2 && pageNo <= pageCount_ && !seenBefore) {
            loss.places.last().page = pageNo;
            loss.places.last().depth = depth;
        }
        // Without the header a page past the end may have been cut off with what it held.
        if (pageNo > pageCount_ && headerLost_) cut_ = true;
    };
    const uchar* pg = page(pageNo);
    const int hdr = pageNo == 1 ? 100 : 0;
    const int avail = present(pageNo);
    // A page past the header's count is none of the file's: what a tree leads to there is lost.
    if (!pg || seenBefore || depth > kMaxDepth || hdr + 12 > avail || (depth > 0 && pageNo > headerCount_)) {
        losePage();
        return;
    }
    seen.insert(pageNo);
    const uchar type = pg[hdr];
    // Only a page that is what the tree says it is counts as accounted for: a tree page whose
    // row numbers lie inside the bounds its parent gives (a valid page copied over another one
    // holds rows of another place, or of another table).
    auto inBounds = [&](qint64 id) { return (range.loOpen || id > range.lo) && (range.hiOpen || id <= range.hi); };
    auto accountFor = [&] {
        if (touch_) touch_->insert(pageNo);
        levelType_.insert(depth, type);
    };
    const int cells = be16(pg + hdr + 3);
    if (type == 0x05) {
        const int ptrs = hdr + 12;
        if (ptrs + 2 * cells > usable_) {
            losePage();
            return;
        }
        for (int i = 0; i < cells; ++i) {
            const int off = ptrs + 2 * i + 2 <= avail ? be16(pg + ptrs + 2 * i) : 0;
            quint64 key = 0;
            if (off >= ptrs && off + 4 <= qMin(usable_, avail) &&
                readVarint(pg + off + 4, pg + qMin(usable_, avail), &key) && !inBounds(qint64(key))) {
                losePage();
                return;
            }
        }
        accountFor();
        // Child i holds the rows above the key of cell i-1 up to its own key. A cell that cannot
        // be read loses its child: those rows lie between the keys that can be read around it.
        Range child{range.lo, 0, range.loOpen, false};
        bool skipped = false;
        for (int i = 0; i < cells; ++i) {
            const int off = ptrs + 2 * i + 2 <= avail ? be16(pg + ptrs + 2 * i) : 0;
            quint64 key = 0;
            if (off < ptrs || off + 4 > qMin(usable_, avail) || !readVarint(pg + off + 4, pg + qMin(usable_, avail), &key)) {
                ++loss.badPages;
                skipped = true;
                continue;
            }
            child.hi = qint64(key);
            if (skipped) lose(child, -1);
            skipped = false;
            walk(be32(pg + off), depth + 1, child, seen, sink, loss);
            child.lo = qint64(key);
            child.loOpen = false;
        }
        child.hi = range.hi;
        child.hiOpen = range.hiOpen;
        if (skipped) lose(child, -1);
        walk(be32(pg + hdr + 8), depth + 1, child, seen, sink, loss);
        return;
    }
    if (type != 0x0d) {
        losePage();
        return;
    }
    const int ptrs = hdr + 8;
    // A leaf below an interior page is never empty (the engine frees a leaf that loses its last
    // row): an empty one is a page written over (with a copy of an empty root, or cleared), and
    // what the place held is lost.
    if (ptrs + 2 * cells > usable_ || (cells == 0 && depth > 0)) {
        losePage();
        return;
    }
    // Rows whose number can be read are lost one by one; the others between the numbers known
    // around them.
    QList<int> state(cells, -1);
    QList<qint64> ids(cells, 0);
    QByteArray rec;
    QList<PageRow> read;
    for (int i = 0; i < cells; ++i) {
        if (ptrs + 2 * i + 2 > avail) continue;
        PageRow row;
        row.page = pageNo;
        state[i] = payload(pg, avail, be16(pg + ptrs + 2 * i), &row.rowid, &rec);
        ids[i] = row.rowid;
        if (state[i] >= 0 && !inBounds(row.rowid)) {
            losePage();
            return;
        }
        if (state[i] == 1 && !decodeRecord(rec, &row.values)) state[i] = 0;
        if (state[i] == 1 && sink) read.append(std::move(row));
    }
    accountFor();
    if (sink && !read.isEmpty()) (*sink)(std::move(read));
    for (int i = 0; i < cells;) {
        if (state[i] == 1) {
            ++i;
            continue;
        }
        ++loss.badCells;
        if (state[i] == 0) {
            lose(Range{ids[i] - 1, ids[i], false, false}, 1);
            ++i;
            continue;
        }
        int j = i;
        while (j < cells && state[j] == -1) ++j;
        loss.badCells += j - i - 1;
        Range r = range;
        if (i > 0) r = Range{ids[i - 1], r.hi, false, r.hiOpen};
        if (j < cells) {
            r.hi = ids[j] - 1;
            r.hiOpen = false;
        }
        lose(r, j - i);
        i = j;
    }
}

PageWalkLoss PageReader::walkTree(qint64 root, const LeafSink* sink, QSet<qint64>* touched, bool listTree) {
    PageWalkLoss l;
    QSet<qint64> seen;
    levelType_.clear();
    touch_ = touched;
    walk(root, 0, Range{}, seen, sink, l);
    touch_ = nullptr;
    // A B-tree keeps all its leaves at one depth: a lost page at a depth where the tree has
    // interior pages was one of them.
    for (LostRows& p : l.places) {
        if (!p.page) continue;
        p.interior = listTree || levelType_.value(p.depth) == 0x05;
        p.leaf = !listTree && p.depth > 0 && levelType_.value(p.depth) == 0x0d;
        if (p.interior && touched) touched->insert(p.page);
        // A leaf the tree lost held rows, whatever it holds now (zeros included).
        if (!p.interior) lostPages_.insert(p.page);
    }
    return l;
}

QList<PageRow> PageReader::rows(qint64 root, PageWalkLoss* loss) {
    QList<PageRow> out;
    const LeafSink collect = [&out](QList<PageRow>&& rows) { out.append(std::move(rows)); };
    const PageWalkLoss l = walkTree(root, &collect, &reached_);
    if (loss) *loss = l;
    return out;
}

PageWalkLoss PageReader::eachLeaf(qint64 root, const LeafSink& sink) { return walkTree(root, &sink, &reached_); }

bool PageReader::rowAt(qint64 root, qint64 rowid, PageRow* out) const {
    const qint64 n = leafAt(root, rowid);
    if (n <= 0) return false;
    const uchar* pg = page(n);
    const int avail = present(n);
    const int hdr = n == 1 ? 100 : 0;
    const int cells = be16(pg + hdr + 3);
    QByteArray rec;
    for (int i = 0; i < cells; ++i) {
        qint64 id = 0;
        const int state = payload(pg, avail, be16(pg + hdr + 8 + 2 * i), &id, &rec);
        if (state < 0 || id != rowid) continue;
        out->rowid = id;
        out->page = n;
        return state == 1 && decodeRecord(rec, &out->values);
    }
    return false;
}

qint64 PageReader::leafAt(qint64 root, qint64 rowid) const {
    qint64 n = root;
    Range range;
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
        const uchar* pg = page(n);
        const int avail = present(n);
        const int hdr = n == 1 ? 100 : 0;
        if (!pg || n < 2 || hdr + 12 > avail || n > headerCount_) return 0;
        const int limit = qMin(usable_, avail);
        const int cells = be16(pg + hdr + 3);
        if (pg[hdr] == 0x05) {
            // The first child whose key is at or above the row number holds it; past every key, the
            // right-most child.
            const int ptrs = hdr + 12;
            if (ptrs + 2 * cells > limit) return 0;
            qint64 next = be32(pg + hdr + 8);
            Range child{range.lo, range.hi, range.loOpen, range.hiOpen};
            for (int i = 0; i < cells; ++i) {
                const int off = be16(pg + ptrs + 2 * i);
                quint64 key = 0;
                if (off < ptrs || off + 4 >= limit || !readVarint(pg + off + 4, pg + limit, &key)) return 0;
                if (rowid <= qint64(key)) {
                    next = be32(pg + off);
                    child.hi = qint64(key);
                    child.hiOpen = false;
                    break;
                }
                child.lo = qint64(key);
                child.loOpen = false;
            }
            n = next;
            range = child;
            continue;
        }
        // A leaf outside the bounds its parent gives is no leaf of that place.
        if (pg[hdr] != 0x0d || hdr + 8 + 2 * cells > limit || (hdr == 0 && !withinBounds(n, range))) return 0;
        return n;
    }
    return 0;
}

PageWalkLoss PageReader::mark(qint64 root) { return walkTree(root, nullptr, &reached_); }

bool PageReader::orphanCandidate(qint64 n) const {
    if (reached_.contains(n) || free_.contains(n) || n > headerCount_) return false;
    const int t = pageType(n);
    return (t == 0x05 || t == 0x0d) && plausibleTreePage(page(n), pageSize_, 0);
}

QList<OrphanTree> PageReader::orphanTrees() {
    QSet<qint64> candidates, led;
    auto children = [&](qint64 n) {
        QList<qint64> out;
        const uchar* pg = page(n);
        const int cells = be16(pg + 3);
        for (int i = 0; i < cells; ++i) out << be32(pg + be16(pg + 12 + 2 * i));
        out << be32(pg + 8);
        return out;
    };
    for (qint64 n = 2; n <= pageCount_; ++n)
        if (orphanCandidate(n)) candidates.insert(n);
    for (qint64 n = 2; n <= pageCount_; ++n)
        if (candidates.contains(n) && pageType(n) == 0x05)
            for (qint64 c : children(n))
                if (c != n && candidates.contains(c)) led.insert(c);
    QList<OrphanTree> out;
    QSet<qint64> taken;
    // Walked with the same bounds as a tree reached from the table list: a page whose rows lie
    // outside the bounds its parent gives is no page of that place (a page copied over it), and
    // the place is lost as it is under any other damage.
    std::function<void(qint64, int, Range, OrphanTree&)> down = [&](qint64 n, int depth, Range range, OrphanTree& t) {
        if (!candidates.contains(n) || taken.contains(n) || depth > kMaxDepth) {
            t.consistent = false;
            // A page the tree leads to that is no readable page of it: the tree's, lost.
            if (!taken.contains(n) && n >= 2 && n <= pageCount_ && !reached_.contains(n) && !free_.contains(n) &&
                !candidates.contains(n)) {
                t.missing << n;
                lostPages_.insert(n);
                const int type = pageType(n);
                if ((type == 0x02 || type == 0x05 || type == 0x0a || type == 0x0d) && plausibleTreePage(page(n), pageSize_, 0))
                    t.wholeButDamaged = false;
            } else {
                t.wholeButDamaged = false;
            }
            return;
        }
        if (!withinBounds(n, range)) {
            t.consistent = false;
            t.missing << n;
            lostPages_.insert(n);
            return;
        }
        taken.insert(n);
        if (pageType(n) == 0x0d) {
            t.leaves << n;
            return;
        }
        const uchar* pg = page(n);
        const QList<qint64> kids = children(n);
        Range child{range.lo, 0, range.loOpen, false};
        for (int i = 0; i + 1 < kids.size(); ++i) {
            quint64 key = 0;
            readVarint(pg + be16(pg + 12 + 2 * i) + 4, pg + pageSize_, &key);
            child.hi = qint64(key);
            down(kids[i], depth + 1, child, t);
            child.lo = qint64(key);
            child.loOpen = false;
        }
        child.hi = range.hi;
        child.hiOpen = range.hiOpen;
        down(kids.last(), depth + 1, child, t);
    };
    // Roots first; then what only a loop of interior pages leads to, leaf by leaf.
    for (qint64 n = 2; n <= pageCount_; ++n) {
        if (!candidates.contains(n) || led.contains(n)) continue;
        OrphanTree t;
        t.root = n;
        down(n, 0, Range{}, t);
        if (!t.leaves.isEmpty()) out << t;
    }
    for (qint64 n = 2; n <= pageCount_; ++n)
        if (candidates.contains(n) && !taken.contains(n) && pageType(n) == 0x0d) out << OrphanTree{n, false, false, {n}, {}};
    return out;
}

QList<qint64> PageReader::leavesPastCount() const {
    QList<qint64> out;
    for (qint64 n = headerCount_ + 1; n <= pageCount_; ++n)
        if (pageType(n) == 0x0d && present(n) == pageSize_ && plausibleTreePage(page(n), pageSize_, 0)) out << n;
    return out;
}

bool PageReader::hasTwin(qint64 n) const {
    // Pages past the header's count are older images appended, not copies written over a page.
    if (n < 2 || n > headerCount_) return false;
    auto bytes = [this](qint64 k) { return QByteArrayView(reinterpret_cast<const char*>(page(k)), present(k)); };
    if (!fingerprinted_) {
        fingerprinted_ = true;
        for (qint64 k = 2; k <= headerCount_; ++k) fingerprints_.insert(qHash(bytes(k)), k);
    }
    const QByteArray mine = bytes(n).toByteArray();
    const auto [from, to] = fingerprints_.equal_range(qHash(QByteArrayView(mine)));
    for (auto it = from; it != to; ++it)
        if (it.value() != n && bytes(it.value()) == QByteArrayView(mine)) return true;
    return false;
}

bool PageReader::withinBounds(qint64 n, const Range& range) const {
    if (range.loOpen && range.hiOpen) return true;
    const uchar* pg = page(n);
    const int limit = qMin(usable_, present(n));
    const bool interior = pg[0] == 0x05;
    const int cells = be16(pg + 3);
    for (int i = 0; i < cells; ++i) {
        const int off = be16(pg + (interior ? 12 : 8) + 2 * i);
        const uchar* p = pg + off + (interior ? 4 : 0);
        quint64 size = 0, id = 0;
        if (!interior) {
            const int k = readVarint(p, pg + limit, &size);
            if (!k) continue;
            p += k;
        }
        if (!readVarint(p, pg + limit, &id)) continue;
        if ((!range.loOpen && qint64(id) <= range.lo) || (!range.hiOpen && qint64(id) > range.hi)) return false;
    }
    return true;
}

QList<PageRow> PageReader::leafRows(qint64 page, PageWalkLoss* loss, QSet<qint64>* pages) {
    QList<PageRow> out;
    const LeafSink collect = [&out](QList<PageRow>&& rows) { out.append(std::move(rows)); };
    const PageWalkLoss l = walkTree(page, &collect, pages);
    if (loss) *loss = l;
    return out;
}

bool PageReader::everyPageKnown(bool lostAreTheirs) const { return !cut_ && unknownPages(lostAreTheirs, 1).isEmpty(); }

QList<qint64> PageReader::unknownPages(bool lostAreTheirs, int most, bool unreadableOnly) const {
    QList<qint64> out;
    if (cut_) return out;
    // Pages past the header's count are no pages of the file: their rows are kept apart as older.
    for (qint64 n = 2; n <= headerCount_ && out.size() < most; ++n) {
        // A page a tree led to and could not read as its own lost the rows of that place,
        // whatever was found on it since (a copy of another page, settled).
        if (lostPages_.contains(n)) {
            if (!lostAreTheirs) out << n;
            continue;
        }
        if (reached_.contains(n) || free_.contains(n)) continue;
        // The trees of the indexes are not walked, and interior pages above stray leaves are
        // only there when their rows are: both hold no rows of their own; nor does an empty leaf
        // (the root of an empty table or index).
        const int t = pageType(n);
        if ((t == 0x02 || t == 0x0a || t == 0x05) && plausibleTreePage(page(n), pageSize_, 0)) continue;
        if ((t == 0x0d || t == 0x0a) && be16(page(n) + 3) == 0) continue;
        // A page of zeros is a free page cleared on its way out when the free list cannot tell;
        // outside a free list that can, it is a page that lost what it held.
        const uchar* pg = page(n);
        if (!freeListKnown_ && t == 0 && std::all_of(pg, pg + pageSize_, [](uchar b) { return b == 0; })) continue;
        // So is a trunk page of it, when the free list names no page (the header's fields that
        // lead to it may have been lost): it holds page numbers, never rows.
        if ((!freeListKnown_ || free_.isEmpty()) && freeTrunks().contains(n)) continue;
        if (unreadableOnly && t == 0x0d && plausibleTreePage(pg, pageSize_, 0)) continue;
        out << n;
    }
    return out;
}

const QSet<qint64>& PageReader::freeTrunks() const {
    if (trunksRead_) return trunks_;
    trunksRead_ = true;
    QHash<QByteArray, qint64> shaped;
    QSet<QByteArray> repeated;
    for (qint64 n = 2; n <= pageCount_; ++n) {
        if (present(n) < pageSize_) continue;
        const uchar* pg = page(n);
        if (pg[0] == 0x02 || pg[0] == 0x05 || pg[0] == 0x0a || pg[0] == 0x0d) continue;
        const qint64 next = be32(pg), leaves = be32(pg + 4);
        if (next == n || (next != 0 && (next < 2 || next > pageCount_))) continue;
        if (leaves < 1 || leaves > (usable_ - 8) / 4) continue;
        QSet<qint64> named;
        bool pageNumbers = true;
        for (qint64 i = 0; i < leaves && pageNumbers; ++i) {
            const qint64 m = be32(pg + 8 + 4 * i);
            pageNumbers = m >= 2 && m <= pageCount_ && m != n && !named.contains(m);
            named.insert(m);
        }
        if (!pageNumbers) continue;
        const QByteArray entries(reinterpret_cast<const char*>(pg), 8 + 4 * leaves);
        if (shaped.contains(entries)) repeated.insert(entries);
        else shaped.insert(entries, n);
    }
    for (auto it = shaped.cbegin(); it != shaped.cend(); ++it)
        if (!repeated.contains(it.key())) trunks_.insert(it.value());
    return trunks_;
}

QList<qint64> PageReader::orphanIndexRoots() const {
    QSet<qint64> candidates, led;
    for (qint64 n = 2; n <= headerCount_; ++n) {
        if (reached_.contains(n) || free_.contains(n)) continue;
        const int t = pageType(n);
        if ((t == 0x0a || t == 0x02) && present(n) == pageSize_ && plausibleTreePage(page(n), pageSize_, 0)) candidates.insert(n);
    }
    for (qint64 n : std::as_const(candidates)) {
        const uchar* pg = page(n);
        if (pg[0] != 0x02) continue;
        const int cells = be16(pg + 3);
        for (int i = 0; i < cells; ++i) led.insert(be32(pg + be16(pg + 12 + 2 * i)));
        led.insert(be32(pg + 8));
    }
    QList<qint64> out;
    for (qint64 n = 2; n <= pageCount_; ++n)
        if (candidates.contains(n) && !led.contains(n)) out << n;
    return out;
}

bool PageReader::schemaShaped(const QList<StoredValue>& v) {
    using K = StoredValue::Kind;
    if (v.size() != 5 || v[0].kind != K::Text || v[1].kind != K::Text || v[2].kind != K::Text) return false;
    if (v[3].kind != K::Integer || (v[4].kind != K::Text && v[4].kind != K::Null)) return false;
    static const QSet<QByteArray> types{"table", "index", "view", "trigger"};
    return types.contains(v[0].bytes) && !v[1].bytes.isEmpty();
}

// The leaves of the table list, looked for among all pages when its first page is lost: table
// leaves whose every readable row has the list's shape.
QList<PageSchemaEntry> PageReader::scanSchema() {
    QList<PageSchemaEntry> out;
    QByteArray rec;
    for (qint64 n = 2; n <= pageCount_; ++n) {
        const uchar* pg = page(n);
        const int avail = present(n);
        if (avail < 8 || pg[0] != 0x0d) continue;
        const int cells = be16(pg + 3);
        if (8 + 2 * cells > avail) continue;
        QList<PageSchemaEntry> found;
        bool shaped = true;
        for (int i = 0; i < cells && shaped; ++i) {
            PageRow row;
            if (payload(pg, avail, be16(pg + 8 + 2 * i), &row.rowid, &rec) != 1 || !decodeRecord(rec, &row.values))
                continue;
            shaped = schemaShaped(row.values);
            if (!shaped) break;
            PageSchemaEntry e;
            e.type = row.values[0].toString();
            e.name = row.values[1].toString();
            e.table = row.values[2].toString();
            e.rootPage = row.values[3].i;
            e.sql = row.values[4].kind == StoredValue::Kind::Text ? row.values[4].toString() : QString();
            found.append(e);
        }
        if (!shaped) continue;
        if (!found.isEmpty()) reached_.insert(n);
        // A table named twice (a copy left on a page no longer in use) counts once.
        for (const PageSchemaEntry& e : found) {
            bool known = false;
            for (const PageSchemaEntry& k : out) known |= k.name.compare(e.name, Qt::CaseInsensitive) == 0;
            if (!known) out.append(e);
        }
    }
    return out;
}

QList<PageSchemaEntry> PageReader::schema(PageWalkLoss* loss) {
    QList<PageSchemaEntry> out;
    QList<PageRow> rows;
    PageWalkLoss l;
    const uchar* first = page(1);
    const bool firstIsTree = first && present(1) >= 112 && (first[100] == 0x05 || first[100] == 0x0d) &&
                             100 + (first[100] == 0x05 ? 12 : 8) + 2 * be16(first + 103) <= usable_;
    if (firstIsTree) {
        const LeafSink collect = [&rows](QList<PageRow>&& leaf) { rows.append(std::move(leaf)); };
        QSet<qint64> touched;
        l = walkTree(1, &collect, &touched, true);
        // A page of the list's tree none of whose rows is an entry (another table's page copied
        // over a page of the list, within the list's bounds) is no page of the list: its rows,
        // and the pages below it, are the other table's still, to be found as pages no walk
        // reached. So is an interior page of it that leads to such pages only (or to pages the
        // list's walk lost: those, outside the list's bounds, are that table's too).
        QSet<qint64> lost;
        for (const LostRows& p : std::as_const(l.places))
            if (p.page) lost.insert(p.page);
        QHash<qint64, int> entries, others;
        for (const PageRow& r : rows) ++(schemaShaped(r.values) ? entries : others)[r.page];
        QSet<qint64> foreign;
        for (auto it = others.cbegin(); it != others.cend(); ++it)
            if (it.key() != 1 && !entries.contains(it.key())) foreign.insert(it.key());
        for (bool grew = !foreign.isEmpty(); grew;) {
            grew = false;
            for (qint64 n : std::as_const(touched)) {
                if (n == 1 || foreign.contains(n) || pageType(n) != 0x05) continue;
                const uchar* pg = page(n);
                const int cells = be16(pg + 3);
                QList<qint64> kids{be32(pg + 8)};
                for (int i = 0; i < cells; ++i) kids << be32(pg + be16(pg + 12 + 2 * i));
                bool any = false, all = true;
                for (qint64 k : kids) {
                    any = any || foreign.contains(k);
                    all = all && (foreign.contains(k) || lost.contains(k) || !touched.contains(k));
                }
                if (any && all) {
                    foreign.insert(n);
                    for (qint64 k : kids)
                        if (lost.contains(k)) foreign.insert(k);
                    grew = true;
                }
            }
        }
        reached_.unite(touched.subtract(foreign));
    } else {
        // The first page is lost. When the list was larger than one page, it held only the
        // pointers to its leaves, and those are all still somewhere in the file.
        listScanned_ = true;
        out = scanSchema();
        if (out.isEmpty()) l.badPages = 1;
    }
    // A row of the list that is no entry (a leaf of another tree copied over a leaf of the list,
    // its rows within the list's bounds) stands where entries were: they are lost.
    for (const PageRow& r : rows)
        if (!schemaShaped(r.values)) ++l.badCells;
    if (loss) *loss = l;
    for (const PageRow& r : rows) {
        if (r.values.size() < 5 || !schemaShaped(r.values)) continue;
        PageSchemaEntry e;
        e.type = r.values[0].toString();
        e.name = r.values[1].toString();
        e.table = r.values[2].toString();
        e.rootPage = r.values[3].kind == StoredValue::Kind::Integer ? r.values[3].i : 0;
        e.sql = r.values[4].kind == StoredValue::Kind::Text ? r.values[4].toString() : QString();
        if (e.name.isEmpty()) continue;
        out.append(e);
    }
    return out;
}

}  // namespace pel::core::tools
