#include "core/tools/HotJournal.h"

#include "core/tools/PageBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace pel::core::tools {

namespace {

const uchar kMark[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// The checksum of a page image without its seed: every 200th byte from the end, added.
quint32 pageSum(const uchar* data, int pageSize) {
    quint32 sum = 0;
    for (int i = pageSize - 200; i > 0; i -= 200) sum += data[i];
    return sum;
}

// The page records from `start` on, as long as one seed gives every record's checksum; at most
// `most` of them when it is given. Where the header is lost the first record tells the seed.
// *cut: records it should hold are missing, or bytes after the last record are no record.
QList<QPair<qint64, QByteArray>> records(const QByteArray& j, qint64 start, int ps, qint64 most, const quint32* seed, bool* cut,
                                         qint64* end = nullptr) {
    QList<QPair<qint64, QByteArray>> out;
    QSet<qint64> seen;
    const qint64 rec = 4 + ps + 4;
    const auto* b = reinterpret_cast<const uchar*>(j.constData());
    quint32 s = seed ? *seed : 0;
    bool seedKnown = seed != nullptr;
    qint64 at = start, read = 0;
    for (; at + rec <= j.size() && (most <= 0 || read < most); at += rec, ++read) {
        const qint64 page = be32(b + at);
        const uchar* data = b + at + 4;
        const quint32 sum = be32(b + at + 4 + ps);
        if (page < 1) break;
        if (!seedKnown) {
            s = sum - pageSum(data, ps);
            seedKnown = true;
        } else if (sum != s + pageSum(data, ps)) {
            break;
        }
        if (!seen.contains(page)) {
            seen.insert(page);
            out.append({page, QByteArray(reinterpret_cast<const char*>(data), ps)});
        }
    }
    *cut = most > 0 ? read < most : at < j.size();
    if (end) *end = at;
    return out;
}

// The segments after the first: a write whose pages did not fit the cache synced its journal
// and went on under a header of its own (its own count and seed) at the next sector boundary.
void laterSegments(const QByteArray& j, qint64 from, int sector, int ps, HotJournal& h) {
    const auto* b = reinterpret_cast<const uchar*>(j.constData());
    QSet<qint64> have;
    for (const auto& image : std::as_const(h.images)) have.insert(image.first);
    for (qint64 at = (from + sector - 1) / sector * sector; at + 28 <= j.size();) {
        if (!std::equal(kMark, kMark + 8, b + at)) break;
        const qint64 nRec = be32(b + at + 8);
        const quint32 seed = be32(b + at + 12);
        bool cut = false;
        qint64 end = 0;
        const qint64 most = nRec == 0 || nRec == 0xffffffff ? 0 : nRec;
        for (const auto& image : records(j, at + sector, ps, most, &seed, &cut, &end))
            if (!have.contains(image.first)) {
                have.insert(image.first);
                h.images.append(image);
            }
        h.cut = cut;
        if (end <= at) break;
        at = (end + sector - 1) / sector * sector;
    }
}

}  // namespace

HotJournal readHotJournal(const QString& dbFile, int pageSize) {
    HotJournal h;
    QFile f(dbFile + QStringLiteral("-journal"));
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) return h;
    h.bytes = f.readAll();
    h.present = !h.bytes.isEmpty();
    if (!h.present) return h;
    const auto* b = reinterpret_cast<const uchar*>(h.bytes.constData());
    if (h.bytes.size() >= 28 && std::equal(kMark, kMark + 8, b)) {
        h.headerWhole = true;
        const qint64 nRec = be32(b + 8);
        const quint32 seed = be32(b + 12);
        h.pagesBefore = be32(b + 16);
        const int sector = int(be32(b + 20)), ps = int(be32(b + 24));
        if (sector < 512 || sector > 65536 || ps < 512 || ps > 65536) {
            h.cut = true;
            return h;
        }
        bool cut = false;
        qint64 end = 0;
        // A count of 0 (or all ones) means "as many as the journal holds".
        const qint64 most = nRec == 0 || nRec == 0xffffffff ? 0 : nRec;
        h.images = records(h.bytes, sector, ps, most, &seed, &cut, &end);
        h.cut = cut;
        if (most > 0 && !cut) laterSegments(h.bytes, end, sector, ps, h);
        return h;
    }
    // The header is lost: the records begin at a sector boundary, each of the file's page size.
    if (pageSize < 512) return h;
    for (qint64 start = 512; start <= 65536 && start < h.bytes.size(); start *= 2) {
        bool cut = false;
        qint64 end = 0;
        QList<QPair<qint64, QByteArray>> found = records(h.bytes, start, pageSize, 0, nullptr, &cut, &end);
        // One record proves nothing of the seed: two or more agree, or the journal holds one only.
        if (found.size() >= 2 || (found.size() == 1 && h.bytes.size() == start + 8 + pageSize)) {
            h.images = found;
            h.cut = cut;
            // The header lost was a sector long: the next segment's, where there is one, is whole.
            if (cut) laterSegments(h.bytes, end, int(start), pageSize, h);
            break;
        }
    }
    for (const auto& [page, bytes] : std::as_const(h.images))
        if (page == 1 && bytes.size() >= 32 && std::equal(bytes.cbegin(), bytes.cbegin() + 15, "SQLite format 3"))
            h.pagesBefore = be32(reinterpret_cast<const uchar*>(bytes.constData()) + 28);
    return h;
}

bool undoWithImages(const QString& copy, const HotJournal& j, int pageSize, QString* error) {
    QFile f(copy);
    if (!f.open(QIODevice::ReadWrite)) {
        *error = f.errorString();
        return false;
    }
    for (const auto& [page, bytes] : j.images) {
        if (!f.seek((page - 1) * pageSize) || f.write(bytes) != bytes.size()) {
            *error = f.errorString();
            return false;
        }
    }
    // The pages the write added past the file's end before it are none of the file's.
    if (j.pagesBefore > 0 && f.size() > j.pagesBefore * pageSize && !f.resize(j.pagesBefore * pageSize)) {
        *error = f.errorString();
        return false;
    }
    if (!f.flush()) {
        *error = f.errorString();
        return false;
    }
    f.close();
    return true;
}

}  // namespace pel::core::tools
