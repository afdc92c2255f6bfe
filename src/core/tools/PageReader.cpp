#include "core/tools/PageReader.h"

#include <cstring>

namespace pel::core::tools {

namespace {

constexpr int kMaxDepth = 20;  // the engine's own limit for the depth of a tree

// A variable-length integer at p (at most 9 bytes, none past end); its length, 0 when cut off.
int readVarint(const uchar* p, const uchar* end, quint64* v) {
    quint64 x = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        if (i == 8) {
            x = (x << 8) | p[i];
            *v = x;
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
    if (std::memcmp(data_, "SQLite format 3\0", 16) != 0) {
        data_ = nullptr;
        return false;
    }
    int ps = be16(data_ + 16);
    if (ps == 1) ps = 65536;
    if (ps < 512 || ps > 65536 || (ps & (ps - 1)) != 0) {
        data_ = nullptr;
        return false;
    }
    pageSize_ = ps;
    usable_ = ps - data_[20];
    if (usable_ < 480) {
        data_ = nullptr;
        return false;
    }
    pageCount_ = size_ / ps;  // a page cut short counts as lost
    return true;
}

const uchar* PageReader::page(qint64 n) const {
    if (!data_ || n < 1 || n > pageCount_) return nullptr;
    return data_ + (n - 1) * pageSize_;
}

// The payload of the table-leaf cell at cellOffset of pg, its overflow chain followed.
bool PageReader::payload(const uchar* pg, int cellOffset, qint64* rowid, QByteArray* out) const {
    const uchar* end = pg + usable_;
    const uchar* p = pg + cellOffset;
    if (cellOffset < 8 || p >= end) return false;
    quint64 size = 0, id = 0;
    int n = readVarint(p, end, &size);
    if (!n) return false;
    p += n;
    n = readVarint(p, end, &id);
    if (!n) return false;
    p += n;
    *rowid = qint64(id);
    if (size > quint64(pageCount_) * quint64(usable_)) return false;  // larger than the file
    const qint64 u = usable_;
    const qint64 x = u - 35;
    qint64 local = qint64(size);
    if (local > x) {
        const qint64 m = ((u - 12) * 32 / 255) - 23;
        const qint64 k = m + ((qint64(size) - m) % (u - 4));
        local = k <= x ? k : m;
    }
    if (p + local > end) return false;
    out->clear();
    out->reserve(qsizetype(size));
    out->append(reinterpret_cast<const char*>(p), qsizetype(local));
    if (local == qint64(size)) return true;
    if (p + local + 4 > end) return false;
    qint64 next = be32(p + local);
    QSet<qint64> seen;
    while (out->size() < qsizetype(size)) {
        const uchar* ov = page(next);
        if (!ov || seen.contains(next)) return false;
        seen.insert(next);
        const qint64 take = qMin<qint64>(u - 4, qint64(size) - out->size());
        out->append(reinterpret_cast<const char*>(ov + 4), qsizetype(take));
        next = be32(ov);
    }
    return true;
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

void PageReader::walk(qint64 pageNo, int depth, QSet<qint64>& seen, QList<PageRow>& out, PageWalkLoss& loss) {
    const uchar* pg = page(pageNo);
    if (!pg || seen.contains(pageNo) || depth > kMaxDepth) {
        ++loss.badPages;
        return;
    }
    seen.insert(pageNo);
    const int hdr = pageNo == 1 ? 100 : 0;
    const uchar type = pg[hdr];
    const int cells = be16(pg + hdr + 3);
    if (type == 0x05) {
        const int ptrs = hdr + 12;
        if (ptrs + 2 * cells > usable_) {
            ++loss.badPages;
            return;
        }
        for (int i = 0; i < cells; ++i) {
            const int off = be16(pg + ptrs + 2 * i);
            if (off < ptrs || off + 4 > usable_) {
                ++loss.badPages;
                continue;
            }
            walk(be32(pg + off), depth + 1, seen, out, loss);
        }
        walk(be32(pg + hdr + 8), depth + 1, seen, out, loss);
        return;
    }
    if (type != 0x0d) {
        ++loss.badPages;
        return;
    }
    const int ptrs = hdr + 8;
    if (ptrs + 2 * cells > usable_) {
        ++loss.badPages;
        return;
    }
    QByteArray rec;
    for (int i = 0; i < cells; ++i) {
        PageRow row;
        if (!payload(pg, be16(pg + ptrs + 2 * i), &row.rowid, &rec) || !decodeRecord(rec, &row.values)) {
            ++loss.badCells;
            continue;
        }
        out.append(std::move(row));
    }
}

QList<PageRow> PageReader::rows(qint64 root, PageWalkLoss* loss) {
    QList<PageRow> out;
    PageWalkLoss l;
    QSet<qint64> seen;
    walk(root, 0, seen, out, l);
    if (loss) *loss = l;
    return out;
}

QList<PageSchemaEntry> PageReader::schema(PageWalkLoss* loss) {
    QList<PageSchemaEntry> out;
    for (const PageRow& r : rows(1, loss)) {
        if (r.values.size() < 5) continue;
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
