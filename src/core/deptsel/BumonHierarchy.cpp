#include "core/deptsel/BumonHierarchy.h"

#include "platform/db/Database.h"

#include <algorithm>
#include <map>

namespace pel::core::deptsel {

namespace {

std::optional<int> optInt(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toInt();
}

QVariant toVariant(const std::optional<int>& v) {
    return v ? QVariant(qlonglong(*v)) : QVariant();
}

QVariant toVariant(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The fields saveBumon writes hold the same in both rows (an empty text as NULL, as written).
bool sameStored(const BumonRow& a, const BumonRow& b) {
    return a.Bumonmei == b.Bumonmei && a.F3 == b.F3 && a.F5 == b.F5 && a.F6 == b.F6 && a.F7 == b.F7 &&
           a.F8 == b.F8 && a.F9 == b.F9 && a.F10 == b.F10 && a.F11 == b.F11 && a.F12 == b.F12 && a.S1 == b.S1 &&
           a.S2 == b.S2 && a.S3 == b.S3 && a.S4 == b.S4 && a.S5 == b.S5;
}

}  // namespace

std::optional<int>& BumonRow::enclosing(int k) {
    switch (k) {
    case 1: return F5;
    case 2: return F6;
    case 3: return F7;
    default: return F8;
    }
}

QString& BumonRow::levelMark(int k) {
    switch (k) {
    case 1: return S1;
    case 2: return S2;
    case 3: return S3;
    case 4: return S4;
    default: return S5;
    }
}

namespace {

struct RunMarks {
    QString file;                   // the year's file the total was chosen on
    int total = 0;                  // the code of the total chosen
    std::vector<BumonRow> basis;    // with choices: the rows as stored then
    std::vector<BumonRow> choices;  // 集計対象 and 非表示 as chosen on a year that may not be
                                    // written (empty: the stored ones are read)
};
// By connection: one thread, the screens'.
std::map<const db::Database*, RunMarks>& runMarks() {
    static std::map<const db::Database*, RunMarks> held;
    return held;
}

// The held choices laid over the stored rows when they are the rows the choices were made on (the
// same departments, names, levels and choices as stored then); then the hierarchy and the marks
// of the held total built on the rows as they now are, so that a change of the departments since
// (by this program or another) is read with them.
void applyRunMarks(const db::Database& aaa, std::vector<BumonRow>& rows) {
    const auto it = runMarks().find(&aaa);
    if (it == runMarks().end() || it->second.file != aaa.filePath()) return;
    const std::vector<BumonRow>& basis = it->second.basis;
    const std::vector<BumonRow>& held = it->second.choices;
    bool same = !held.empty() && basis.size() == rows.size() && held.size() == rows.size() && sameChoices(rows, basis);
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i].code == held[i].code && rows[i].F1 == basis[i].F1 && rows[i].F4 == basis[i].F4;
    if (same)
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].F3 = held[i].F3;
            rows[i].F12 = held[i].F12;
        }
    buildHierarchy(rows, it->second.total);
}

std::vector<BumonRow> loadStored(db::Database& aaa);

}  // namespace

void holdRunMarks(db::Database& aaa, int totalCode) {
    runMarks()[&aaa] = RunMarks{aaa.filePath(), totalCode, {}, {}};
}

void holdRunChoices(db::Database& aaa, int totalCode, const std::vector<BumonRow>& rows) {
    runMarks()[&aaa] = RunMarks{aaa.filePath(), totalCode, loadStored(aaa), rows};
}

void dropRunMarks(db::Database& aaa) {
    runMarks().erase(&aaa);
}

bool holdsRunMarks(db::Database& aaa) {
    const auto it = runMarks().find(&aaa);
    return it != runMarks().end() && it->second.file == aaa.filePath();
}

std::vector<BumonRow> storedBumon(db::Database& aaa) {
    return loadStored(aaa);
}

std::vector<BumonRow> loadBumon(db::Database& aaa) {
    std::vector<BumonRow> rows = loadStored(aaa);
    applyRunMarks(aaa, rows);
    return rows;
}

namespace {

std::vector<BumonRow> loadStored(db::Database& aaa) {
    std::vector<BumonRow> rows;
    auto q = aaa.query(QStringLiteral(
        "SELECT code, Bumonmei, F1, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, S1, S2, S3, S4, S5 "
        "FROM BUMON ORDER BY code"));
    while (q.next()) {
        BumonRow r;
        r.code = int(q.toInt(0));
        r.Bumonmei = q.toString(1);
        r.F1 = optInt(q.value(2));
        r.F3 = optInt(q.value(3));
        r.F4 = optInt(q.value(4));
        r.F5 = optInt(q.value(5));
        r.F6 = optInt(q.value(6));
        r.F7 = optInt(q.value(7));
        r.F8 = optInt(q.value(8));
        r.F9 = optInt(q.value(9));
        r.F10 = optInt(q.value(10));
        r.F11 = optInt(q.value(11));
        r.F12 = optInt(q.value(12));
        r.S1 = q.toString(13);
        r.S2 = q.toString(14);
        r.S3 = q.toString(15);
        r.S4 = q.toString(16);
        r.S5 = q.toString(17);
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

void saveBumon(db::Database& aaa, const std::vector<BumonRow>& rows) {
    db::Transaction t(aaa);
    // Only the rows that differ are written: a write of the year's departments is a change of
    // the year, after which no period run takes up the last one's tables.
    QHash<int, BumonRow> stored;
    for (BumonRow& r : loadStored(aaa)) stored.insert(r.code, std::move(r));
    for (const BumonRow& r : rows) {
        const auto it = stored.constFind(r.code);
        if (it != stored.cend() && sameStored(*it, r)) continue;
        aaa.exec(QStringLiteral(
                     "UPDATE BUMON SET Bumonmei = ?, F3 = ?, F5 = ?, F6 = ?, F7 = ?, F8 = ?, "
                     "F9 = ?, F10 = ?, F11 = ?, F12 = ?, S1 = ?, S2 = ?, S3 = ?, S4 = ?, S5 = ? "
                     "WHERE code = ?"),
                 db::Params{r.Bumonmei, toVariant(r.F3), toVariant(r.F5), toVariant(r.F6),
                            toVariant(r.F7), toVariant(r.F8), toVariant(r.F9), toVariant(r.F10),
                            toVariant(r.F11), toVariant(r.F12), toVariant(r.S1), toVariant(r.S2),
                            toVariant(r.S3), toVariant(r.S4), toVariant(r.S5), r.code});
    }
    t.commit();
}

void buildLevels(std::vector<BumonRow>& rows) {
    for (BumonRow& r : rows) {
        r.F5 = r.F6 = r.F7 = r.F8 = r.F9 = r.F10 = r.F11 = std::nullopt;
        r.S1.clear();
        r.S2.clear();
        r.S3.clear();
        r.S4.clear();
        r.S5.clear();
    }
    // Level marks: a total carries its own level (×10), an input department a 1 at every level
    // above its own, so that the walk of level k sees the level-k totals and the departments
    // below them.
    for (BumonRow& r : rows) {
        const int L = r.level();
        if (!r.isInput()) {
            if (L > 0 && L < 5) r.levelMark(L) = QString::number(L * 10);
        } else {
            for (int k = 1; k <= std::min(L - 1, 5); ++k) r.levelMark(k) = QStringLiteral("1");
        }
    }
    for (int k = 1; k <= 4; ++k) {
        std::optional<int> lastTotal;
        int a = 0;
        for (BumonRow& r : rows) {
            if (r.code <= 0 || r.levelMark(k).isEmpty()) continue;
            if (!r.isInput()) {
                lastTotal = r.code;
                a = r.level();
            } else if (lastTotal && a >= 1 && a <= 4) {
                r.enclosing(a) = *lastTotal;
            }
        }
    }
}

void markMembers(std::vector<BumonRow>& rows, int curBumonCode) {
    auto it = std::find_if(rows.begin(), rows.end(),
                           [&](const BumonRow& r) { return r.code >= curBumonCode; });
    if (it == rows.end()) return;
    const int L0 = it->level();
    it->F11 = 1;
    for (++it; it != rows.end(); ++it) {
        if (it->level() <= L0) break;
        if (it->F12.value_or(0) == 1) it->F11 = 1;
    }
}

void buildHierarchy(std::vector<BumonRow>& rows, int curBumonCode) {
    buildLevels(rows);
    markMembers(rows, curBumonCode);
}

void buildHierarchy(db::Database& aaa, int curBumonCode) {
    std::vector<BumonRow> rows = loadBumon(aaa);
    buildHierarchy(rows, curBumonCode);
    saveBumon(aaa, rows);
}

bool sameChoices(const std::vector<BumonRow>& stored, const std::vector<BumonRow>& chosen) {
    if (stored.size() != chosen.size()) return false;
    for (size_t i = 0; i < stored.size(); ++i) {
        const BumonRow& a = stored[i];
        const BumonRow& b = chosen[i];
        if (a.code != b.code || a.Bumonmei != b.Bumonmei || a.F12.value_or(0) != b.F12.value_or(0) ||
            a.F3.value_or(0) != b.F3.value_or(0))
            return false;
    }
    return true;
}

std::vector<int> memberCodes(const std::vector<BumonRow>& rows) {
    std::vector<int> codes;
    for (const BumonRow& r : rows)
        if (r.isInput() && r.F11.value_or(0) == 1) codes.push_back(r.code);
    return codes;
}

std::vector<int> memberCodes(db::Database& aaa) {
    return memberCodes(loadBumon(aaa));
}

}  // namespace pel::core::deptsel
