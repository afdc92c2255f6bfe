#include "platform/db/Collation.h"

#include "platform/text/Cp932.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>
#include <vector>

namespace pel::db {

namespace {

// The CP932 bytes of every BMP character as one sortable number: a single byte b as b << 8, a
// double-byte character as lead << 8 | trail (single bytes and lead bytes never overlap, so the
// numbers compare as the bytes do); 0 where CP932 has no such character.
const std::vector<quint16>& cp932Keys() {
    static const std::vector<quint16> keys = [] {
        std::vector<quint16> k(0x10000, 0);
        auto put = [&](const QByteArray& bytes, quint16 key) {
            const QString s = pel::text::fromCp932(bytes);
            if (s.size() != 1 || s[0] == QChar(0xFFFD)) return;
            quint16& slot = k[s[0].unicode()];
            if (slot == 0 || key < slot) slot = key;  // a character with two codes sorts by the first
        };
        for (int b = 0x01; b <= 0xDF; ++b)
            if (b < 0x80 || b >= 0xA1) put(QByteArray(1, char(b)), quint16(b << 8));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead >= 0xA0 && lead < 0xE0) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                QByteArray pair;
                pair.append(char(lead)).append(char(trail));
                put(pair, quint16(lead << 8 | trail));
            }
        }
        // Characters CP932 writes with the byte of another (the wave dash as the full-width
        // tilde, ...): the bytes the program would store for them.
        for (const auto& [from, to] : {std::pair{0x0080, 0x04FF}, std::pair{0x2000, 0x33FF}, std::pair{0xFE30, 0xFFEF}}) {
            for (int cp = from; cp <= to; ++cp) {
                if (k[size_t(cp)]) continue;
                const QByteArray bytes = pel::text::toCp932(QString(QChar(cp)));
                if (bytes == "?") continue;
                if (bytes.size() == 1) k[size_t(cp)] = quint16(quint8(bytes[0]) << 8);
                else if (bytes.size() == 2) k[size_t(cp)] = quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
            }
        }
        return k;
    }();
    return keys;
}

quint32 keyOf(char32_t cp, const std::vector<quint16>& keys) {
    if (cp == 0) return 0;
    if (cp < 0x10000 && keys[cp]) return keys[cp];
    return 0x10000u + quint32(cp);
}

// Next code point of UTF-8 text; a malformed byte counts as itself.
char32_t nextUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned char c = *p++;
    if (c < 0x80) return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : c & 0x1F;
    if (more == 0) return 0xDC00u + c;
    while (more-- > 0) {
        if (p >= end || (*p & 0xC0) != 0x80) return 0xDC00u + c;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

int collate(void*, int aLen, const void* a, int bLen, const void* b) {
    return compareCp932Utf8(static_cast<const char*>(a), aLen, static_cast<const char*>(b), bLen);
}

}  // namespace

int compareCp932Utf8(const char* a, int aLen, const char* b, int bLen) {
    const std::vector<quint16>& keys = cp932Keys();
    auto pa = reinterpret_cast<const unsigned char*>(a), pb = reinterpret_cast<const unsigned char*>(b);
    const auto ea = pa + aLen, eb = pb + bLen;
    while (pa < ea && pb < eb) {
        // Plain ASCII on both sides compares as it is.
        if (*pa < 0x80 && *pb < 0x80) {
            if (*pa != *pb) return *pa < *pb ? -1 : 1;
            ++pa;
            ++pb;
            continue;
        }
        const quint32 ka = keyOf(nextUtf8(pa, ea), keys), kb = keyOf(nextUtf8(pb, eb), keys);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (pa < ea || pb < eb) return pa < ea ? 1 : -1;
    // Two spellings of one CP932 character: still a strict order, by their UTF-8 bytes.
    const int c = std::memcmp(a, b, size_t(std::min(aLen, bLen)));
    if (c) return c < 0 ? -1 : 1;
    return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
}

int compareCp932(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return compareCp932Utf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

void registerCollations(sqlite3* db) {
    sqlite3_create_collation_v2(db, Cp932Collation, SQLITE_UTF8, nullptr, &collate, nullptr);
}

}  // namespace pel::db
