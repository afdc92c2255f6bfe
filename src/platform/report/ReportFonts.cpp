/*
 * Rewrites an installed TrueType font so that its Unicode character map no longer reaches the
 * radical code points, gives the copy a new family name, and registers it with Qt once for each
 * installed family. withoutRadicals reads the table directory and decodes the cmap into a
 * code-point-to-glyph map. It then drops the radicals, writes a new cmap holding both a format 4
 * and a format 12 subtable, replaces the name table, and reassembles the tables in tag order with
 * new checksums. reportFamily caches its answer behind a mutex, so each family's file is read and
 * rewritten at most once per process.
 */
#include "platform/report/ReportFonts.h"

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace pel::report {

namespace {

// Big-endian reads that return 0 for any offset outside the buffer, so a truncated font parses as
// zeros (for example, a table count of 0) instead of reading past the end.
quint16 u16(const QByteArray& b, qsizetype o) {
    if (o < 0 || o + 2 > b.size()) return 0;
    return quint16((uchar(b[o]) << 8) | uchar(b[o + 1]));
}
quint32 u32(const QByteArray& b, qsizetype o) {
    if (o < 0 || o + 4 > b.size()) return 0;
    return (quint32(uchar(b[o])) << 24) | (quint32(uchar(b[o + 1])) << 16) | (quint32(uchar(b[o + 2])) << 8) |
           quint32(uchar(b[o + 3]));
}
// Every font table is big-endian, so the high byte is appended first.
void put16(QByteArray& b, quint16 v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xFFFF));
}
// Overwrites in place, so four bytes must already exist at o; callers use it only on directory
// slots and on a head table that was already appended.
void set32(QByteArray& b, qsizetype o, quint32 v) {
    b[o] = char(v >> 24);
    b[o + 1] = char((v >> 16) & 0xFF);
    b[o + 2] = char((v >> 8) & 0xFF);
    b[o + 3] = char(v & 0xFF);
}
// Sums big-endian 32-bit words and pads the last partial word with zeros, so bytes 01 02 03 count
// as 0x01020300; the sum wraps modulo 2^32.
quint32 checksum(const QByteArray& b, qsizetype from, qsizetype len) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < len; i += 4) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | (i + k < len ? uchar(b[from + i + k]) : 0);
        sum += v;
    }
    return sum;
}

bool isRadical(quint32 c) { return c >= 0x2E80 && c <= 0x2FDF; }

// The code point -> glyph map of the font's Unicode character map.
bool readCmap(const QByteArray& f, qsizetype cmap, std::map<quint32, quint16>& out) {
    // When several encoding records match, the last one wins; the format 12 subtable (3/10)
    // reaches beyond the BMP, so it is preferred over format 4 (3/1).
    const int n = u16(f, cmap + 2);
    qsizetype fmt4 = -1, fmt12 = -1;
    for (int i = 0; i < n; ++i) {
        const qsizetype rec = cmap + 4 + i * 8;
        const quint16 platform = u16(f, rec), encoding = u16(f, rec + 2);
        const qsizetype sub = cmap + u32(f, rec + 4);
        const quint16 format = u16(f, sub);
        if (platform == 3 && encoding == 10 && format == 12) fmt12 = sub;
        if (platform == 3 && encoding == 1 && format == 4) fmt4 = sub;
    }
    if (fmt12 >= 0) {
        const quint32 groups = u32(f, fmt12 + 12);
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype o = fmt12 + 16 + qsizetype(g) * 12;
            const quint32 start = u32(f, o), end = u32(f, o + 4), glyph = u32(f, o + 8);
            // A reversed group, or one wider than all of Unicode, makes the whole map unreadable,
            // and withoutRadicals then gives up.
            if (end < start || end - start > 0x10FFFF) return false;
            for (quint32 c = start; c <= end; ++c) out[c] = quint16(glyph + (c - start));
        }
        return !out.empty();
    }
    if (fmt4 < 0) return false;
    // The stored value is twice the segment count; the end codes follow, then a pad word, then the
    // start codes, deltas and range offsets, each with segs entries.
    const int segs = u16(f, fmt4 + 6) / 2;
    const qsizetype ends = fmt4 + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
                    ranges = deltas + segs * 2;
    for (int i = 0; i < segs; ++i) {
        const quint16 end = u16(f, ends + i * 2), start = u16(f, starts + i * 2);
        const quint16 delta = u16(f, deltas + i * 2), range = u16(f, ranges + i * 2);
        // Code point 0xFFFF belongs to the closing segment and is skipped; glyph arithmetic wraps,
        // so c 0x41 with delta 0xFFE3 gives glyph 0x24.
        for (quint32 c = start; c <= end && c != 0xFFFF; ++c) {
            quint16 g;
            if (range == 0) {
                g = quint16(c + delta);
            } else {
                // The range offset counts from its own slot, so the glyph sits at that slot plus
                // range plus twice the distance from start; a zero read there does not get the
                // delta.
                g = u16(f, ranges + i * 2 + range + 2 * (c - start));
                if (g) g = quint16(g + delta);
            }
            // Glyph 0 stands for no glyph, so such code points stay out of the map.
            if (g) out[c] = g;
        }
    }
    return !out.empty();
}

QByteArray writeCmap(const std::map<quint32, quint16>& map) {
    // Format 4: one segment per run of consecutive code points, glyphs in the glyph array.
    std::vector<std::pair<quint16, quint16>> runs;  // start, end
    std::vector<quint16> glyphs;
    for (const auto& [c, g] : map) {
        // Format 4 holds only code points below 0xFFFF, and because the map is ordered, everything
        // after the first larger code point is skipped too.
        if (c >= 0xFFFF) break;
        if (!runs.empty() && quint32(runs.back().second) + 1 == c)
            runs.back().second = quint16(c);
        else
            runs.push_back({quint16(c), quint16(c)});
        glyphs.push_back(g);
    }
    // The extra segment is the closing 0xFFFF one.
    const int segCount = int(runs.size()) + 1;
    QByteArray f4;
    int entrySelector = 0;
    while ((2 << entrySelector) <= segCount) ++entrySelector;
    const int searchRange = 2 << entrySelector;
    put16(f4, 4);
    put16(f4, 0);  // length, set below
    put16(f4, 0);
    put16(f4, quint16(segCount * 2));
    put16(f4, quint16(searchRange));
    put16(f4, quint16(entrySelector));
    put16(f4, quint16(segCount * 2 - searchRange));
    for (const auto& r : runs) put16(f4, r.second);
    put16(f4, 0xFFFF);
    put16(f4, 0);
    for (const auto& r : runs) put16(f4, r.first);
    put16(f4, 0xFFFF);
    // The runs get delta 0 and read their glyphs from the array; the closing segment gets delta 1.
    for (size_t i = 0; i < runs.size(); ++i) put16(f4, 0);
    put16(f4, 1);
    int pos = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        // The offset runs from this run's slot to its first glyph: (segCount - i) slots to the
        // array's end plus the glyphs of earlier runs, so with segCount 3, run 0 gets 6.
        put16(f4, quint16(2 * (segCount - int(i)) + 2 * pos));
        pos += runs[i].second - runs[i].first + 1;
    }
    put16(f4, 0);
    for (quint16 g : glyphs) put16(f4, g);
    // The length field has 16 bits; an oversized subtable returns empty, which withoutRadicals
    // treats as failure.
    if (f4.size() > 0xFFFF) return QByteArray();
    f4[2] = char(f4.size() >> 8);
    f4[3] = char(f4.size() & 0xFF);

    // Format 12: groups of consecutive code points with consecutive glyphs.
    std::vector<std::array<quint32, 3>> groups;
    for (const auto& [c, g] : map) {
        // A group grows only while both the code point and the glyph go on by one from the group's
        // start.
        if (!groups.empty() && groups.back()[1] + 1 == c && groups.back()[2] + (c - groups.back()[0]) == g)
            groups.back()[1] = c;
        else
            groups.push_back({c, c, g});
    }
    QByteArray f12;
    put16(f12, 12);
    put16(f12, 0);
    put32(f12, quint32(16 + groups.size() * 12));
    put32(f12, 0);
    put32(f12, quint32(groups.size()));
    for (const auto& g : groups) {
        put32(f12, g[0]);
        put32(f12, g[1]);
        put32(f12, g[2]);
    }

    QByteArray out;
    // Version 0 with two encoding records: 3/1 points to the format 4 subtable at offset 20, and
    // 3/10 points to the format 12 subtable right after it.
    put16(out, 0);
    put16(out, 2);
    put16(out, 3);
    put16(out, 1);
    put32(out, 4 + 2 * 8);
    put16(out, 3);
    put16(out, 10);
    put32(out, quint32(4 + 2 * 8 + f4.size()));
    out += f4;
    out += f12;
    return out;
}

// Writes five Windows Unicode records in US English with IDs 1, 2, 3, 4 and 6; their UTF-16BE
// strings are stored back to back, and each offset counts from the storage that follows the
// records.
QByteArray writeName(const QString& family) {
    const QString ps = QString(family).remove(' ');
    const std::vector<std::pair<quint16, QString>> names = {
        {1, family}, {2, "Regular"}, {3, ps + "-Report"}, {4, family}, {6, ps}};
    QByteArray strings, out;
    put16(out, 0);
    put16(out, quint16(names.size()));
    put16(out, quint16(6 + names.size() * 12));
    for (const auto& [id, text] : names) {
        QByteArray utf16;
        for (QChar c : text) put16(utf16, c.unicode());
        put16(out, 3);
        put16(out, 1);
        put16(out, 0x409);
        put16(out, id);
        put16(out, quint16(utf16.size()));
        put16(out, quint16(strings.size()));
        strings += utf16;
    }
    return out + strings;
}

}  // namespace

QByteArray withoutRadicals(const QByteArray& f, const QString& newFamily) {
    if (f.size() < 12) return QByteArray();
    const quint32 version = u32(f, 0);
    if (version != 0x00010000 && version != 0x74727565) return QByteArray();  // TrueType outlines only
    const int numTables = u16(f, 4);
    struct Table {
        quint32 tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    qsizetype cmapAt = -1;
    for (int i = 0; i < numTables; ++i) {
        const qsizetype rec = 12 + i * 16;
        const quint32 tag = u32(f, rec), off = u32(f, rec + 8), len = u32(f, rec + 12);
        // A single table that reaches past the end of the file rejects the whole font.
        if (qsizetype(off) + qsizetype(len) > f.size()) return QByteArray();
        if (tag == 0x636D6170) cmapAt = off;  // 'cmap'
        tables.push_back({tag, f.mid(off, len)});
    }
    std::map<quint32, quint16> map;
    if (cmapAt < 0 || !readCmap(f, cmapAt, map)) return QByteArray();
    // The radical glyphs stay in the font; they are only no longer reachable through these code
    // points.
    for (auto it = map.begin(); it != map.end();) it = isRadical(it->first) ? map.erase(it) : std::next(it);
    const QByteArray cmap = writeCmap(map);
    if (cmap.isEmpty()) return QByteArray();
    for (Table& t : tables) {
        if (t.tag == 0x636D6170) t.data = cmap;
        if (t.tag == 0x6E616D65) t.data = writeName(newFamily);  // 'name'
    }
    // The table directory must be in tag order.
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });

    QByteArray out;
    put32(out, version);
    put16(out, quint16(tables.size()));
    int es = 0;
    while ((2 << es) <= int(tables.size())) ++es;
    put16(out, quint16(16 << es));
    put16(out, quint16(es));
    put16(out, quint16(tables.size() * 16 - (16 << es)));
    const qsizetype dir = out.size();
    out.append(QByteArray(qsizetype(tables.size()) * 16, '\0'));
    qsizetype headAt = -1;
    for (size_t i = 0; i < tables.size(); ++i) {
        Table& t = tables[i];
        // The head table's checksum adjustment is zeroed first, so that neither the table's own
        // checksum nor the sum over the whole file counts the old value.
        if (t.tag == 0x68656164 && t.data.size() >= 12) set32(t.data, 8, 0);  // 'head': adjustment later
        const qsizetype off = out.size();
        if (t.tag == 0x68656164) headAt = off;
        out += t.data;
        while (out.size() % 4) out.append('\0');
        const qsizetype rec = dir + qsizetype(i) * 16;
        set32(out, rec, t.tag);
        set32(out, rec + 4, checksum(out, off, t.data.size()));
        set32(out, rec + 8, quint32(off));
        set32(out, rec + 12, quint32(t.data.size()));
    }
    // This runs only after every table is in place: the adjustment is the constant minus the
    // checksum of the whole file.
    if (headAt >= 0) set32(out, headAt + 8, 0xB1B0AFBA - checksum(out, 0, out.size()));
    return out;
}

// A failure to find, read or rewrite the file caches the installed name itself, so later calls do
// not try again.
QString reportFamily(const QString& installed) {
    static QMutex mutex;
    static QHash<QString, QString> families;
    QMutexLocker lock(&mutex);
    auto it = families.constFind(installed);
    if (it != families.constEnd()) return it.value();
    static const QHash<QString, QStringList> files = {
        {"IPAexMincho", {"/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf", "/usr/share/fonts/truetype/ipaexfont-mincho/ipaexm.ttf"}},
        {"IPAexGothic", {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", "/usr/share/fonts/truetype/ipaexfont-gothic/ipaexg.ttf"}},
        {"IPAGothic", {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", "/usr/share/fonts/truetype/ipafont-gothic/ipag.ttf"}},
    };
    QString result = installed;
    // An unreadable path moves on to the next one, but a file that cannot be rewritten or
    // registered ends the search.
    for (const QString& path : files.value(installed)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString family = "Pel " + installed;
        const QByteArray patched = withoutRadicals(file.readAll(), family);
        if (patched.isEmpty()) break;
        const int id = QFontDatabase::addApplicationFontFromData(patched);
        const QStringList fams = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (!fams.isEmpty()) result = fams.first();
        break;
    }
    families.insert(installed, result);
    return result;
}

}  // namespace pel::report
